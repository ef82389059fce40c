/*
 * Holds one new-document template as properties that signal on change. load() first checks that
 * the file parses as JSON, then names the file and passes its bytes to loadData(). loadData() sets
 * each property from the JSON, using a settings value or a constant for any missing or malformed
 * key. save() writes data() to the file name, choosing one from the id when there is none.
 */
#include "mdocumenttemplate.h"

#include "mfolders.h"
#include "mlogger.h"
#include "mparamlist.h"
#include "mregularfile.h"
#include "msettings.h"
#include "mutility.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {
// Used both at construction and when a file gives no paperName.
const QString kPaperName = QStringLiteral("paper-01.jpg");

// A document side in whole pixels, fractions dropped; a number beyond what
// the new-document dialog offers is damage and gives way to the default.
int documentSide(const QJsonValue &value, int fallback, const QString &key, const QString &path, bool &inRange)
{
    // A missing or non-number side falls back without a log entry and leaves inRange untouched.
    if (!value.isDouble())
        return fallback;
    // Truncating comes before the range test: 1500.9 gives 1500, 0.9 gives 0 and is rejected, and
    // 1000000.7 gives 1000000 and is accepted.
    const double side = std::trunc(value.toDouble());
    if (side >= 1 && side <= MDocumentTemplate::MaximumSide)
        return int(side);
    // inRange is only ever cleared, so either side out of range makes loadData() return false.
    inRange = false;
    MLogger::systemError(QStringLiteral("Template %1: %2 %3 out of range, %4 used")
                             .arg(path, key)
                             .arg(value.toDouble())
                             .arg(fallback));
    return fallback;
}
} // namespace

MDocumentTemplate::MDocumentTemplate(QObject *parent)
    : QObject(parent)
    , m_id(MParamList::newItemId())
    , m_description(QCoreApplication::translate("MDocumentTemplate", "Default 1000x1000 document"))
    , m_paperName(kPaperName)
{
}

// Each setter returns early on an equal value, so its signal fires only on a real change.
#define M_SETTER(Name, Type, member)                                                                                 \
    void MDocumentTemplate::set_##Name(Type value)                                                                   \
    {                                                                                                                \
        if (member == value)                                                                                         \
            return;                                                                                                  \
        member = value;                                                                                              \
        emit Name##Changed(member);                                                                                  \
    }

M_SETTER(id, const QString &, m_id)
M_SETTER(description, const QString &, m_description)
M_SETTER(width, int, m_width)
M_SETTER(height, int, m_height)
M_SETTER(margin, int, m_margin)
M_SETTER(autoExtent, bool, m_autoExtent)
M_SETTER(paperType, int, m_paperType)
M_SETTER(paperName, const QString &, m_paperName)
M_SETTER(paperColor, const QColor &, m_paperColor)
M_SETTER(fileName, const QString &, m_fileName)

#undef M_SETTER

bool MDocumentTemplate::load(const QString &path)
{
    MRegularFile file(path);
    if (!file.openForReading()) {
        MLogger::systemError(QStringLiteral("Unable to read %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Bytes that do not decode (damage, or another kind of file under its
    // name) make no template: left to their defaults they would pass for one.
    QJsonParseError error;
    // Only the parse error matters here; loadData() parses the bytes again itself.
    QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        MLogger::systemError(QStringLiteral("Unable to read %1: it holds no template (%2 at byte %3)")
                                 .arg(path, error.errorString())
                                 .arg(error.offset));
        return false;
    }
    // Set before loadData() so that an out-of-range side's log entry names this path.
    set_fileName(path);
    // loadData()'s result is ignored: a side that fell back still counts as a loaded template.
    loadData(bytes);
    return true;
}

bool MDocumentTemplate::loadData(const QByteArray &bytes)
{
    bool inRange = true;
    const QJsonObject json = QJsonDocument::fromJson(bytes).object();
    MSettings *settings = MSettings::instance();
    const QString id = json.value(QStringLiteral("id")).toString();
    // A missing or empty id gets a fresh one, so every loaded template has an id.
    set_id(id.isEmpty() ? MParamList::newItemId() : id);
    set_width(documentSide(json.value(QStringLiteral("width")), settings->defaultWidth(), QStringLiteral("width"),
                           m_fileName, inRange));
    set_height(documentSide(json.value(QStringLiteral("height")), settings->defaultHeight(), QStringLiteral("height"),
                            m_fileName, inRange));
    set_autoExtent(json.value(QStringLiteral("autoExtent")).toBool(false));
    // QJsonValue::toInt returns the fallback for a non-number or a fraction, so a margin of 12.5
    // gives the setting's paintMargin.
    set_margin(json.value(QStringLiteral("margin")).toInt(settings->paintMargin()));
    // The default description is built after both sides are set, so it shows the values actually
    // used, such as "1500 x 800".
    set_description(json.value(QStringLiteral("description"))
                        .toString(QStringLiteral("%1 x %2").arg(m_width).arg(m_height)));
    set_paperType(json.value(QStringLiteral("paperType")).toInt(1));
    set_paperColor(QColor(json.value(QStringLiteral("paperColor")).toString(QColor(Qt::white).name())));
    set_paperName(json.value(QStringLiteral("paperName")).toString(kPaperName));
    return inRange;
}

bool MDocumentTemplate::save()
{
    if (m_fileName.isEmpty()) {
        // The name comes from the id trimmed and lowercased: " A4 Wide " becomes "a4 wide.kxt".
        // Setting fileName sends later saves to the same file.
        set_fileName(MFolders::templatesDirectory(MFolders::UserPath) + m_id.trimmed().toLower()
                     + QStringLiteral(".kxt"));
    }
    // Whole or not at all, and never through a link to a file elsewhere.
    return MUtility::writeFile(data(), m_fileName);
}

QByteArray MDocumentTemplate::data() const
{
    // Keys match the ones loadData() reads; fileName is not written, since load() takes it from
    // the path.
    QJsonObject json;
    json.insert(QStringLiteral("id"), m_id);
    json.insert(QStringLiteral("width"), m_width);
    json.insert(QStringLiteral("height"), m_height);
    json.insert(QStringLiteral("margin"), m_margin);
    json.insert(QStringLiteral("autoExtent"), m_autoExtent);
    json.insert(QStringLiteral("description"), m_description);
    json.insert(QStringLiteral("paperType"), m_paperType);
    json.insert(QStringLiteral("paperName"), m_paperName);
    // QColor::name() gives "#rrggbb", so any alpha is not stored.
    json.insert(QStringLiteral("paperColor"), m_paperColor.name());
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}
