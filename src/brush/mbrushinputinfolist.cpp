/*
 * Holds the stroke inputs as a constant table whose labels and descriptions are stored
 * untranslated and translated only when info() builds an MBrushInputInfo from a row. count() and
 * info() are its only readers, and info() finds rows by id, not by position.
 */
#include "mbrushinputinfolist.h"

#include "menum.h"

#include <QCoreApplication>
#include <iterator>

namespace {
// One input: its MEnum::BrushInput id, untranslated texts, and the range an input curve spans. For
// example, X tilt runs from -60 to 60 with a default of 0.
struct InputRow
{
    int id;
    const char *label;
    const char *description;
    double minimum;
    double defaultValue;
    double maximum;
};

// Marks a text for the translation tools under the context that info() later passes to
// translate(); the text itself stays as written.
#define M_INPUT(text) QT_TRANSLATE_NOOP("MBrushInputInfoList", text)
const InputRow kRows[] = {
    {MEnum::biPressure, M_INPUT("Pressure"), M_INPUT("Stylus pressure"), 0, 1, 1},
    {MEnum::biTangentialPressure, M_INPUT("Tangential pressure"), M_INPUT("Stylus tangential pressure"), 0, 1, 1},
    {MEnum::biXTilt, M_INPUT("X tilt"), M_INPUT("X tilt"), -60, 0, 60},
    {MEnum::biYTilt, M_INPUT("Y tilt"), M_INPUT("Y tilt"), -60, 0, 60},
    {MEnum::biPositionX, M_INPUT("Position x"), M_INPUT("Position x"), -100, 0, 100},
    {MEnum::biPositionY, M_INPUT("Position y"), M_INPUT("Position y"), -100, 0, 100},
    {MEnum::biDirectionX, M_INPUT("Direction x"), M_INPUT("Direction x"), -1, 0, 1},
    {MEnum::biDirectionY, M_INPUT("Direction y"), M_INPUT("Direction y"), -1, 0, 1},
    {MEnum::biSpeed, M_INPUT("Speed"), M_INPUT("Speed"), 0, 0, 100},
    {MEnum::biTimeToPrevious, M_INPUT("Time to previous"), M_INPUT("Time elapsed between two inputs of a stroke (ms)"),
     0, 0, 100},
    {MEnum::biTotalTime, M_INPUT("Total time"), M_INPUT("Time elapsed since the start of a stroke (ms)"), 0, 0, 10000},
    {MEnum::biDistanceToPrevious, M_INPUT("Distance to previous"),
     M_INPUT("Distance travelled by the stylus or mouse between two inputs of a stroke (px)"), 0, 0, 80},
    {MEnum::biTotalDistance, M_INPUT("Total distance"),
     M_INPUT("Distance travelled by the stylus or mouse since the start of stroke (px)"), 0, 0, 1000},
    {MEnum::biRandom, M_INPUT("Random number"), M_INPUT("Random number generated at each stamp (between 0 and 1)"), 0,
     0, 1},
};
#undef M_INPUT
} // namespace

int MBrushInputInfoList::count()
{
    // Counts the rows of the table, which is 14.
    return int(std::size(kRows));
}

MBrushInputInfo MBrushInputInfoList::info(int id)
{
    // Searches the rows in order, so if two rows shared an id, the first one would be returned.
    for (const InputRow &row : kRows) {
        if (row.id == id)
            return MBrushInputInfo(id, QCoreApplication::translate("MBrushInputInfoList", row.label),
                                   QCoreApplication::translate("MBrushInputInfoList", row.description), row.minimum,
                                   row.defaultValue, row.maximum);
    }
    return MBrushInputInfo();
}
