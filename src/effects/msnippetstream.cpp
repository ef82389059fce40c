/*
 * Reads and writes one MSnippet as a JSON object with "id", "description" and "source" keys, where
 * the source is stored as base64 of its UTF-8 bytes. The stream only fills or reads the snippet it
 * was given at construction. read() opens the file and hands its bytes to readData(). write()
 * builds the object and passes the indented JSON to MUtility::writeFile.
 */
#include "msnippetstream.h"

#include "mlogger.h"
#include "mregularfile.h"
#include "msnippet.h"
#include "mutility.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

MSnippetStream::MSnippetStream(MSnippet *snippet, QObject *parent)
    : QObject(parent)
    , m_snippet(snippet)
{
}

bool MSnippetStream::read(const QString &path)
{
    if (!m_snippet)
        return false;
    MRegularFile file(path);
    if (!file.openForReading()) {
        MLogger::systemError(QStringLiteral("Unable to read %1: %2").arg(path, file.errorString()));
        return false;
    }
    return readData(file.readAll());
}

bool MSnippetStream::readData(const QByteArray &bytes)
{
    if (!m_snippet)
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Malformed JSON, or a document whose top level is an array, leaves the snippet untouched and
    // returns false.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject json = document.object();
    // Ids are upper-cased both when reading and when writing, so "abc" and "ABC" end up as the
    // same id.
    m_snippet->set_id(json.value(QStringLiteral("id")).toString().toUpper());
    m_snippet->set_description(json.value(QStringLiteral("description")).toString());
    const QByteArray source = QByteArray::fromBase64(json.value(QStringLiteral("source")).toString().toLatin1());
    // The decoded source is cut at its first NUL byte: decoded bytes "ab\0cd" give the text "ab".
    const int end = source.indexOf('\0');
    m_snippet->set_source(QString::fromUtf8(end >= 0 ? source.left(end) : source));
    return true;
}

bool MSnippetStream::write(const QString &path)
{
    if (!m_snippet || path.isEmpty())
        return false;
    QJsonObject json;
    json.insert(QStringLiteral("description"), m_snippet->description().trimmed());
    json.insert(QStringLiteral("id"), m_snippet->id().trimmed().toUpper());
    json.insert(QStringLiteral("source"), QString::fromLatin1(m_snippet->source().toUtf8().toBase64()));
    return MUtility::writeFile(QJsonDocument(json).toJson(QJsonDocument::Indented), path);
}
