#include "mbrushlist.h"

#include "mbrush.h"
#include "mbrushsettinginfolist.h"
#include "mbrushstream.h"
#include "menum.h"
#include "mfield.h"
#include "mfolders.h"
#include "mlogger.h"
#include "mregularfile.h"
#include "mshaderlist.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>

#include <algorithm>
#include <cmath>

namespace {
const MBrushList::Library kLibrary{MFolders::BrushDir, "kxb", MParamList::IndexOrder, "Brushes loaded: %1 brushes",
                                   nullptr};

QString translated(const char *text)
{
    return QCoreApplication::translate("MBrushList", text);
}

// The name cut to the library's limit, never within a surrogate pair; false
// when it was within it already.
bool cutName(QString *name)
{
    if (name->size() <= MBrushList::MaximumNameLength)
        return false;
    int length = MBrushList::MaximumNameLength;
    if (name->at(length - 1).isHighSurrogate())
        --length;
    name->truncate(length);
    return true;
}

// The value a setting may hold that is nearest the one given: within its
// range, or for a choice one of its keys (its default otherwise).
double heldToBounds(const MField *info, double value)
{
    if (info->enumName().isEmpty())
        return qBound(info->minimum(), value, info->maximum());
    const QMetaObject &meta = MEnum::staticMetaObject;
    const int index = meta.indexOfEnumerator(info->enumName().constData());
    if (index < 0 || (value == std::floor(value) && meta.enumerator(index).valueToKey(int(value))))
        return value;
    return info->value().toDouble();
}

// Brings the brush within what the library holds, and says what changed
// since the file: the reading's changes, a value the library holds to its
// range told with the value as the file wrote it.
QStringList holdToLimits(MBrush *brush, QVector<MBrushStream::Change> read)
{
    QStringList changed;
    QString group = brush->group();
    if (cutName(&group)) {
        brush->setGroup(group);
        changed << translated("the group is cut to its first %1 characters").arg(MBrushList::MaximumNameLength);
    }
    QString description = brush->description();
    if (cutName(&description)) {
        brush->setDescription(description);
        changed << translated("the description is cut to its first %1 characters").arg(MBrushList::MaximumNameLength);
    }
    for (int setting = 0; setting < MEnum::bsCount; ++setting) {
        const MField *info = MBrushSettingInfoList::info(setting);
        if (!info || info->name().isEmpty())
            continue;
        const double value = brush->value(setting);
        const double held = heldToBounds(info, value);
        if (held == value)
            continue;
        brush->setBaseValue(setting, held);
        const auto same = std::find_if(read.begin(), read.end(),
                                       [setting](const MBrushStream::Change &c) { return c.setting == setting; });
        if (same == read.end())
            read.append({setting, info->label(), MBrushStream::numberText(value), MBrushStream::numberText(held)});
        else
            same->held = MBrushStream::numberText(held);
    }
    for (const MBrushStream::Change &change : qAsConst(read))
        changed << translated("%1 %2 becomes %3").arg(change.what, change.written, change.held);
    return changed;
}
} // namespace

MBrushList::MBrushList(const MShaderList *effects, QObject *parent)
    : MBrushList(kLibrary.folder(MFolders::SystemPath), kLibrary.folder(MFolders::UserPath), effects, parent)
{
}

MBrushList::MBrushList(const QString &systemFolder, const QString &userFolder, const MShaderList *effects,
                       QObject *parent)
    : MParamListOf(kLibrary, newDefaultBrush(), systemFolder, userFolder, parent)
    , m_effects(effects)
{
    // The default brush finds its files through the library that hands it out.
    standIn()->setParent(this);
    loadLibrary();
}

const MShaderList *MBrushList::effects() const
{
    return m_effects.data();
}

MBrush *MBrushList::newDefaultBrush()
{
    auto *brush = new MBrush();
    brush->setDescription(tr("Default brush"));
    brush->setGroup(tr("basic"));
    return brush;
}

QObject *MBrushList::createItem()
{
    return new MBrush(this);
}

bool MBrushList::readItem(QObject *item, const QString &path)
{
    return MBrushStream(qobject_cast<MBrush *>(item)).loadFromJsonFile(path);
}

void MBrushList::loadItems(const QStringList &order, const Files &files)
{
    loadBrushes(order, files);
}

void MBrushList::loadBrushes(const QStringList &order, const Files &files)
{
    QList<QObject *> brushes = readItems(order, files, QStringLiteral("Unable to load brush "));
    // Also when the order names only missing or broken files: the library
    // must always offer a brush to paint with.
    if (brushes.isEmpty()) {
        MLogger::systemError(
            QStringLiteral("Brush system and user directories are empty. Adding a default brush"));
        MBrush *brush = newDefaultBrush();
        brush->setParent(this);
        brushes.append(brush);
    }
    setRows(brushes);
}

MBrush *MBrushList::brush(int row) const
{
    return qobject_cast<MBrush *>(item(row));
}

MBrush *MBrushList::currentBrush() const
{
    return brush(currentRow());
}

double MBrushList::brushValue(int setting) const
{
    const MBrush *current = currentBrush();
    return current ? current->value(setting) : 0.0;
}

MBrush *MBrushList::createBrushNamed(const QString &group, const QString &description, QString *why)
{
    return createBrush(nullptr, group, description, why);
}

MBrush *MBrushList::createBrush(const MBrush *source, const QString &group, const QString &description, QString *why)
{
    const QString taken = nameRefusal(group, description);
    if (!taken.isEmpty()) {
        if (why)
            *why = taken;
        return nullptr;
    }
    auto *brush = new MBrush(this);
    if (source)
        brush->copyFrom(source);
    brush->setGroup(group);
    brush->setDescription(description);
    // A brush without its file would vanish at the next start.
    if (!brush->save(why)) {
        delete brush;
        return nullptr;
    }
    append(brush);
    return brush;
}

bool MBrushList::isBrushFile(const QString &path)
{
    MRegularFile file(path);
    if (!file.openForReading() || file.size() > MBrushStream::kMaximumFileSize)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return false;
    // Reading is lenient, so any JSON object would pass for a default brush:
    // other libraries' JSON files must not.
    const QJsonObject json = document.object();
    if (!json.value(QStringLiteral("version")).isDouble())
        return false;
    for (int setting = 0; setting < MEnum::bsCount; ++setting) {
        const QByteArray name = MBrushSettingInfoList::name(setting);
        if (!name.isEmpty() && json.value(QString::fromLatin1(name)).isObject())
            return true;
    }
    return false;
}

MBrush *MBrushList::importBrush(const QString &path, QStringList *changed)
{
    if (!isBrushFile(path))
        return nullptr;
    auto *brush = new MBrush(this);
    // A brush of its own, not shown yet: no setting needs announcing.
    MBrushStream stream(brush);
    if (!stream.loadFromJsonFile(path)) {
        delete brush;
        return nullptr;
    }
    QStringList held = holdToLimits(brush, stream.changes());
    const QString free = freeDescription(brush->group(), brush->description());
    if (free != brush->description().trimmed()) {
        held << translated("the description becomes %1, the name %2/%3 being taken")
                    .arg(free, brush->group(), brush->description());
        brush->setDescription(free);
    }
    if (!held.isEmpty())
        MLogger::log(QStringLiteral("Brush imported from %1 held to the library's limits: %2")
                         .arg(path, held.join(QStringLiteral("; "))));
    if (changed)
        *changed = held;
    const QString id = brush->id();
    const QString userFile = userItemFileName(id);
    if (indexOfBrushId(id) >= 0 || userFiles().contains(id) || systemFiles().contains(id) || order().contains(id)
        || (!userFile.isEmpty() && QFileInfo::exists(userFile)) || QFileInfo::exists(systemFilePath(id)))
        brush->setId(newItemId());
    if (!brush->save()) {
        delete brush;
        return nullptr;
    }
    append(brush);
    return brush;
}
