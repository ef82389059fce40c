#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>

class MBrush;
class MCurve;

// Reads and writes one brush as a JSON file (extension "kxb", "version" 100):
// identity, the 39 settings with their input curves, quick settings, brush
// engine values, texture and preview. Reading is lenient: whatever a file
// lacks or holds wrongly takes the default, and nothing in it can make the
// brush claim an id that is not a braced UUID. The engine and its values are
// read through the brush's effect library (MBrush::effects()); an engine the
// library lacks (or no library) leaves the brush its engine's id and the
// values as the file holds them.
class MBrushStream : public QObject
{
    Q_OBJECT
public:
    explicit MBrushStream(MBrush *brush, QObject *parent = nullptr);

    // False when the file cannot be written; an older file then stays whole.
    // Why it was not written goes to why when given.
    bool saveToJsonFile(const QString &path, QString *why = nullptr);
    // False, with the brush unchanged, when the file cannot be read or is no
    // JSON document.
    bool loadFromJsonFile(const QString &path);
    // The same from the file's bytes, without touching the disk or the GPU;
    // source names the file in log lines.
    bool loadFromJson(const QByteArray &bytes, const QString &source);

    QJsonObject toJson();
    void fromJson(const QJsonObject &json, const QString &source = QString());

    // A value the file wrote that the brush does not hold as written: a
    // string or another kind for a number, a number no setting holds, a
    // curve's point out of its square or its range turned round.
    struct Change
    {
        int setting = -1; // the setting whose own value it is; -1 for a curve's
        QString what;     // "Hardness", "Radius pressure curve point"
        QString written;  // as the file wrote it
        QString held;     // what the brush holds
    };
    // Those of the last read.
    QVector<Change> changes() const { return m_changes; }
    // A number in its shortest exact form, the exponent without its plus
    // sign and leading zeros ("1e30", "0.8", "-2147483648").
    static QString numberText(double number);
    // A JSON value as a file writes it: strings quoted, long ones cut.
    static QString writtenText(const QJsonValue &value);

    // Beyond these a file or an image in it is refused unread.
    static constexpr qint64 kMaximumFileSize = 128 * 1024 * 1024;
    static QSize maximumImageSize();
    // Only the first control points shape a curve; a file may not hold more.
    static constexpr int kMaximumCurvePoints = 64;

private:
    void readId(const QJsonValue &value, const QString &source);
    void readSetting(int setting, const QJsonObject &json, const QString &source);
    void readQuickSettings(const QJsonValue &value);
    void readShaderValues(const QJsonValue &value);
    void keepShaderValues(const QJsonArray &array);
    void readCurve(MCurve *curve, const QJsonObject &json, const QString &what, const QString &source);
    void noteChange(int setting, const QString &what, const QString &written, const QString &held);

    MBrush *m_brush;
    QVector<Change> m_changes;
};
