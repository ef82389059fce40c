/*
 * Builds the palette library: three built-in palettes made in code, then one palette per palette
 * or swatch file of a folder that reads. Folder palettes are appended only once the whole folder
 * has been read, so that a swatch file can give way to a palette file of its name.
 */
#include "mpalettelist.h"

#include "mfolders.h"
#include "mlogger.h"
#include "msetasidefiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

MPaletteList::MPaletteList(QObject *parent)
    : MListModel<MPalette>(parent)
{
    // The built-in palettes come first and in this order, so their rows stay fixed whatever the
    // folder holds; the count logged includes them.
    makeDefaultPalette();
    makeNamedColors();
    makeBigPalette();
    loadFolder(MFolders::swatchesDirectory(MFolders::UserPath));
    MLogger::log(count() == 1 ? QStringLiteral("Palettes loaded: 1 palette")
                              : QStringLiteral("Palettes loaded: %1 palettes").arg(count()));
}

MPalette *MPaletteList::appendSystemPalette(const QString &name)
{
    MPalette *palette = appendNew();
    palette->setIsSystem(true);
    palette->setName(name);
    return palette;
}

void MPaletteList::makeDefaultPalette()
{
    MPalette *palette = appendSystemPalette(tr("Default palette"));
    for (int k = 0; k < 10; ++k) {
        // Ten evenly spaced greys from black to white: k = 4 gives 255 * 4 / 9 = 113.
        const int level = 255 * k / 9;
        palette->appendColor(QColor(level, level, level));
    }
    // For each of the 12 hues 30 degrees apart: the fully saturated colour when asked, then one
    // lighter or darker variant per factor, where 150 means 50% lighter or darker as QColor
    // defines it.
    const auto hues = [palette](const QList<int> &factors, bool lighter, bool withPure) {
        for (int h = 0; h < 360; h += 30) {
            const QColor pure = QColor::fromHsv(h, 255, 255).toRgb();
            if (withPure)
                palette->appendColor(pure);
            for (int f : factors)
                palette->appendColor(lighter ? pure.lighter(f) : pure.darker(f));
        }
    };
    hues({110, 120, 130, 140, 150}, true, true);
    hues({140, 150, 160, 170, 180}, true, false);
    hues({160, 170, 180, 190, 200}, false, false);
    // Names are set by position after all colours are in, so each name is the hex text of the
    // colour that ended up there.
    for (int i = 0; i < palette->count(); ++i)
        palette->setNameAt(i, MPalette::hexText(palette->colorAt(i)));
}

void MPaletteList::makeNamedColors()
{
    MPalette *palette = appendSystemPalette(tr("Named colors"));
    const QStringList names = QColor::colorNames();
    for (const QString &name : names)
        palette->appendColor(QColor(name), name);
}

void MPaletteList::makeBigPalette()
{
    MPalette *palette = appendSystemPalette(tr("Big palette"));
    QList<QColor> colors;
    for (int k = 0; k < 20; ++k) {
        const int level = 255 * k / 19;
        colors.append(QColor(level, level, level));
    }
    // For each of 259 hues: seven falling saturations at full value (a = 9 gives 229), then eight
    // falling values at full saturation, 15 colours a hue.
    for (int hue = 0; hue < 259; ++hue) {
        for (int a = 9; a >= 3; --a)
            colors.append(QColor::fromHsv(hue, 255 * a / 10, 255).toRgb());
        for (int b = 10; b >= 3; --b)
            colors.append(QColor::fromHsv(hue, 255, 255 * b / 10).toRgb());
    }
    // Thousands of colours: one at a time, each would search all before it.
    palette->appendColors(colors);
}

void MPaletteList::loadFolder(const QString &folder)
{
    // The listing sorts by name regardless of case, and that is the order palettes are appended
    // in.
    const QStringList patterns{QStringLiteral("*.%1").arg(QLatin1String(MPalette::extension)), QStringLiteral("*.aco")};
    // Folders and other nodes of a palette's name too: each is told.
    const QFileInfoList files = QDir(folder).entryInfoList(
        patterns, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    QList<MPalette *> swatchFiles;
    QList<MPalette *> loaded;
    for (const QFileInfo &info : files) {
        const QString path = info.absoluteFilePath();
        const bool swatch = info.suffix().toLower() == QLatin1String("aco");
        // A swatch file is binary: only a palette document's NUL bytes are damage.
        const QString damage = swatch ? QString() : MSetAsideFiles::damage(path, MPalette::MaximumFileBytes);
        if (!damage.isEmpty()) {
            MLogger::systemError(MSetAsideFiles::setAside(path, damage));
            continue;
        }
        // A file that fails to read is told with its reason, and its half-filled palette is
        // deleted, never listed.
        auto *palette = new MPalette;
        QString why;
        const bool read = swatch ? palette->importSwatchFile(path, &why) : palette->readPaletteFile(path, &why);
        if (!read) {
            MLogger::systemError(MSetAsideFiles::skip(path, why));
            delete palette;
            continue;
        }
        loaded << palette;
        if (swatch)
            swatchFiles << palette;
    }
    // The swatch check waits until every file is read, because a swatch file may sort before the
    // palette file that replaces it.
    for (MPalette *palette : qAsConst(loaded)) {
        if (swatchFiles.contains(palette)) {
            const QString edited = QDir(folder).absoluteFilePath(palette->name() + QLatin1Char('.')
                                                                 + QLatin1String(MPalette::extension));
            const bool replaced = std::any_of(loaded.cbegin(), loaded.cend(), [&edited](const MPalette *other) {
                // Both paths go through QFileInfo so that different forms of one path compare
                // equal; the swatch palette's own path never matches, since its suffix differs.
                return QFileInfo(other->filePath()).absoluteFilePath() == QFileInfo(edited).absoluteFilePath();
            });
            if (replaced) {
                MLogger::log(tr("Palette %1 is listed as edited, from %2").arg(palette->filePath(), edited));
                delete palette;
                continue;
            }
        }
        appendItem(palette);
    }
}
