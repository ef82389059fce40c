/*
 * Builds the fixed table of composition modes in two forms: a model of MCompositionMode items and
 * plain lists of label and id. Each row of kRows pairs an id with a description marked for
 * translation. It also says whether brushes use the mode and whether its stored text is
 * translated. The constructor and entries() both walk kRows in order through storedDescription, so
 * the two forms give the same ids in the same order, apart from rows entries() skips for
 * brushOnly.
 */
#include "mcompositionmodelist.h"

#include "mcompositionmode.h"

#include <QCoreApplication>

namespace {
// This matches the context string given to every QT_TRANSLATE_NOOP in kRows, so the texts marked
// there are found when translated.
const char *context = "MCompositionModeList";

// One table row. mode is the id and description a Latin-1 source text. usedByBrush chooses the
// rows kept for brush-only lists, and storedTranslated chooses the rows whose stored text is
// translated.
struct Row
{
    int mode;
    const char *description;
    bool usedByBrush;
    bool storedTranslated;
};
// Ids 0 to 23 follow the painter's composition modes, 24 to 37 are our
// own, 1000 is reserved for a blend of the user's.
const Row kRows[] = {
    {0, QT_TRANSLATE_NOOP("MCompositionModeList", "Normal"), true, false},
    {1, QT_TRANSLATE_NOOP("MCompositionModeList", "Background over"), false, false},
    {2, QT_TRANSLATE_NOOP("MCompositionModeList", "Clear"), false, false},
    {3, QT_TRANSLATE_NOOP("MCompositionModeList", "Foreground"), false, false},
    {4, QT_TRANSLATE_NOOP("MCompositionModeList", "Background"), false, false},
    {5, QT_TRANSLATE_NOOP("MCompositionModeList", "Foreground in"), true, false},
    {6, QT_TRANSLATE_NOOP("MCompositionModeList", "Background in"), false, false},
    {7, QT_TRANSLATE_NOOP("MCompositionModeList", "Foreground out"), true, false},
    {8, QT_TRANSLATE_NOOP("MCompositionModeList", "Background out"), false, false},
    {9, QT_TRANSLATE_NOOP("MCompositionModeList", "Foreground at top"), false, false},
    {10, QT_TRANSLATE_NOOP("MCompositionModeList", "Background at top"), false, false},
    {11, QT_TRANSLATE_NOOP("MCompositionModeList", "Xor"), false, false},
    {12, QT_TRANSLATE_NOOP("MCompositionModeList", "Plus"), true, false},
    {13, QT_TRANSLATE_NOOP("MCompositionModeList", "Multiply"), true, false},
    {14, QT_TRANSLATE_NOOP("MCompositionModeList", "Screen"), true, false},
    {15, QT_TRANSLATE_NOOP("MCompositionModeList", "Overlay"), true, false},
    {16, QT_TRANSLATE_NOOP("MCompositionModeList", "Darken"), true, false},
    {17, QT_TRANSLATE_NOOP("MCompositionModeList", "Lighten"), true, false},
    {18, QT_TRANSLATE_NOOP("MCompositionModeList", "Color dodge"), true, false},
    {19, QT_TRANSLATE_NOOP("MCompositionModeList", "Color burn"), true, false},
    {20, QT_TRANSLATE_NOOP("MCompositionModeList", "Hard light"), true, false},
    {21, QT_TRANSLATE_NOOP("MCompositionModeList", "Soft light"), true, false},
    {22, QT_TRANSLATE_NOOP("MCompositionModeList", "Difference"), true, false},
    {23, QT_TRANSLATE_NOOP("MCompositionModeList", "Exclusion"), true, false},
    {24, QT_TRANSLATE_NOOP("MCompositionModeList", "Darker"), true, false},
    {25, QT_TRANSLATE_NOOP("MCompositionModeList", "Lighter"), true, false},
    {26, QT_TRANSLATE_NOOP("MCompositionModeList", "Vivid light"), true, false},
    {27, QT_TRANSLATE_NOOP("MCompositionModeList", "Pin light"), true, false},
    {28, QT_TRANSLATE_NOOP("MCompositionModeList", "HSL hue"), true, false},
    {29, QT_TRANSLATE_NOOP("MCompositionModeList", "HSL saturation"), true, false},
    {30, QT_TRANSLATE_NOOP("MCompositionModeList", "HSL color"), true, false},
    {31, QT_TRANSLATE_NOOP("MCompositionModeList", "HSL luminosity"), true, false},
    {32, QT_TRANSLATE_NOOP("MCompositionModeList", "Dodge highlight"), true, true},
    {33, QT_TRANSLATE_NOOP("MCompositionModeList", "Burn highlight"), true, true},
    {34, QT_TRANSLATE_NOOP("MCompositionModeList", "Dodge midtone"), true, true},
    {35, QT_TRANSLATE_NOOP("MCompositionModeList", "Burn midtone"), true, true},
    {36, QT_TRANSLATE_NOOP("MCompositionModeList", "Dodge shadow"), true, true},
    {37, QT_TRANSLATE_NOOP("MCompositionModeList", "Burn shadow"), true, true},
    {1000, QT_TRANSLATE_NOOP("MCompositionModeList", "User"), false, false},
};

// The text a mode is stored with: a few are kept translated.
QString storedDescription(const Row &row)
{
    // Only rows 32 to 37 have storedTranslated set. The others keep their source text, so mode 13,
    // for example, is stored as Multiply in any language.
    return row.storedTranslated ? QCoreApplication::translate(context, row.description)
                                : QString::fromLatin1(row.description);
}
} // namespace

MCompositionModeList::MCompositionModeList(QObject *parent)
    : MTableModel(parent)
{
    // The model takes its item type from MCompositionMode's meta-object, set here before the first
    // row is appended.
    setMetaObject(MCompositionMode::staticMetaObject);
    for (const Row &row : kRows)
        append(new MCompositionMode(row.mode, storedDescription(row), row.usedByBrush));
}

MCompositionModeList::~MCompositionModeList() = default;

// Makes an empty item for the model to fill.
QObject *MCompositionModeList::createItem()
{
    return new MCompositionMode();
}

QVector<MCompositionModeList::Entry> MCompositionModeList::entries(bool brushOnly, bool translate)
{
    QVector<Entry> list;
    for (const Row &row : kRows) {
        // With brushOnly, rows whose usedByBrush is false are skipped, such as 1 (Background over)
        // and 1000 (User).
        if (brushOnly && !row.usedByBrush)
            continue;
        const QString description = storedDescription(row);
        // The lookup uses the stored text, so a row stored translated is looked up by its already
        // translated text.
        const QString text =
            translate ? QCoreApplication::translate(context, description.toUtf8().constData()) : description;
        // Label first, then id, in the order of Entry's fields.
        list.append({text, row.mode});
    }
    return list;
}
