#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>

class MShader;

// Reads and writes one effect or brush engine as a ".kxs" file: a JSON object
// with its id, group, description, type, source (UTF-8 in Base64) and
// preview (PNG in Base64). Everything else is compiled from the source.
class MShaderStream : public QObject
{
    Q_OBJECT
public:
    explicit MShaderStream(MShader *shader, QObject *parent = nullptr);

    // A file from elsewhere (an import) or of a library is checked whole: a
    // source that is not Base64 of UTF-8 text refuses it. Unchecked, such a source reads as
    // what decodes of it.
    void setChecked(bool checked) { m_checked = checked; }
    // False, with the shader unchanged, when the file cannot be read, holds
    // no JSON object or, checked, a source that is no text; errorString()
    // says which.
    bool loadFromJsonFile(const QString &fileName);
    // The same from the file's bytes, without touching the disk or the GPU;
    // fileName names the file in log lines.
    bool loadFromJson(const QByteArray &bytes, const QString &fileName);
    // Written beside the file and renamed over it: a failed write leaves the
    // old file whole.
    bool saveToJsonFile(const QString &fileName);

    // Text as Base64 of its UTF-8 bytes, and back.
    static QJsonValue textToBase64(const QString &text);
    static QString textFromBase64(const QJsonValue &value);
    // Why the last load failed, in words for the painter.
    QString errorString() const { return m_errorString; }

private:
    // The text of a "source" value; the reason when there is none, or it is
    // not Base64 of UTF-8 text without control characters.
    static QString checkedSource(const QJsonValue &value, QString *source);

    MShader *m_shader;
    bool m_checked = false;
    QString m_errorString;
};
