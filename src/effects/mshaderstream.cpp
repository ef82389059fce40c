/*
 * Moves one shader between a JSON object and disk. Loading opens the file, parses the bytes,
 * requires an object and decodes the Base64 source, checked or not. The shader's setters are
 * called only after every check passes, so a refused file leaves the shader as it was. Saving
 * builds the object from the shader's fields and writes it as indented UTF-8.
 */
#include "mshaderstream.h"

#include "mlogger.h"
#include "mregularfile.h"
#include "mshader.h"
#include "mutility.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>

MShaderStream::MShaderStream(MShader *shader, QObject *parent)
    : QObject(parent)
    , m_shader(shader)
{
}

bool MShaderStream::loadFromJsonFile(const QString &fileName)
{
    // A null shader or an empty name returns false without setting errorString().
    if (!m_shader || fileName.isEmpty())
        return false;
    MRegularFile file(fileName);
    if (!file.openForReading()) {
        m_errorString = file.errorString();
        MLogger::systemError(QStringLiteral("Unable to open %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    // The whole file goes to loadFromJson(); the name serves only its log lines.
    return loadFromJson(file.readAll(), fileName);
}

bool MShaderStream::loadFromJson(const QByteArray &bytes, const QString &fileName)
{
    if (!m_shader)
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Both a parse failure and valid JSON that is not an object, such as "[1,2]", land here; the
    // log tells the two apart by error.error.
    if (!document.isObject()) {
        m_errorString = tr("it is not an effect file");
        MLogger::systemError(QStringLiteral("Not an effect file: %1 (%2)")
                                 .arg(fileName, error.error == QJsonParseError::NoError
                                                    ? QStringLiteral("no JSON object")
                                                    : error.errorString()));
        return false;
    }
    const QJsonObject json = document.object();
    // Unchecked, this lenient decode is the source; checked, checkedSource() clears it and refills
    // it only with accepted text.
    QString source = textFromBase64(json.value(QStringLiteral("source")));
    const QString sourceError = m_checked ? checkedSource(json.value(QStringLiteral("source")), &source) : QString();
    if (!sourceError.isEmpty()) {
        m_errorString = sourceError;
        MLogger::log(QStringLiteral("Not an effect file: %1 (%2)").arg(fileName, sourceError));
        return false;
    }
    m_shader->set_description(MUtility::jsonLibraryName(json.value(QStringLiteral("description")), QStringLiteral("brush shader"), "Shaders"));
    m_shader->set_group(MUtility::jsonLibraryName(json.value(QStringLiteral("group")), QStringLiteral("basics"), "Shaders"));
    m_shader->set_source(source);
    // The id is upper-cased but not trimmed here; saving trims it as well.
    m_shader->set_id(json.value(QStringLiteral("id")).toString().toUpper());
    m_shader->set_type(MUtility::jsonWholeNumber(json.value(QStringLiteral("type")), 0));
    const QImage preview = MUtility::imageFromJson(json.value(QStringLiteral("preview")));
    // A null preview leaves the shader's current one in place.
    if (!preview.isNull())
        m_shader->set_preview(preview);
    return true;
}

bool MShaderStream::saveToJsonFile(const QString &fileName)
{
    if (!m_shader || fileName.isEmpty())
        return false;
    QJsonObject json;
    json.insert(QStringLiteral("group"), m_shader->group().trimmed());
    json.insert(QStringLiteral("description"), m_shader->description().trimmed());
    json.insert(QStringLiteral("id"), m_shader->id().trimmed().toUpper());
    json.insert(QStringLiteral("source"), textToBase64(m_shader->source()));
    json.insert(QStringLiteral("type"), m_shader->type());
    json.insert(QStringLiteral("preview"), MUtility::imageToJson(m_shader->preview()));
    // The indented JSON text is UTF-8.
    if (MUtility::writeTextFile(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)), fileName))
        return true;
    MLogger::systemError(QStringLiteral("Unable to write %1").arg(fileName));
    return false;
}

QJsonValue MShaderStream::textToBase64(const QString &text)
{
    // Base64 is ASCII, so Latin-1 is exact; for example "é" is UTF-8 C3 A9 and becomes "w6k=".
    return QJsonValue(QString::fromLatin1(text.toUtf8().toBase64()));
}

QString MShaderStream::textFromBase64(const QJsonValue &value)
{
    // With its size: converting the array alone would stop at a NUL character.
    const QByteArray bytes = QByteArray::fromBase64(value.toString().toLatin1());
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

QString MShaderStream::checkedSource(const QJsonValue &value, QString *source)
{
    // Cleared first so that a refused value leaves *source empty.
    source->clear();
    if (value.isUndefined())
        return tr("it has no source");
    if (!value.isString())
        return tr("its source is not text");
    // With AbortOnBase64DecodingErrors, any character outside the Base64 alphabet fails the decode
    // instead of being skipped as in textFromBase64().
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        value.toString().toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return tr("its source is not valid Base64");
    // state counts the malformed UTF-8 sequences, which invalidChars then reports.
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(decoded.decoded.constData(),
                                                                      decoded.decoded.size(), &state);
    bool control = false;
    // Any control character other than newline, tab, carriage return and form feed marks the text
    // as binary; a NUL byte is one example.
    for (const QChar ch : text)
        control = control || (ch.category() == QChar::Other_Control && ch != QLatin1Char('\n') && ch != QLatin1Char('\t')
                              && ch != QLatin1Char('\r') && ch != QLatin1Char('\f'));
    if (state.invalidChars > 0 || control)
        return tr("its source is not text");
    *source = text;
    return QString();
}
