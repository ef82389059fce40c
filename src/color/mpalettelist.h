#pragma once

#include "mlistmodel.h"
#include "mpalette.h"

// Every palette: three built in and those of the user's "swatches" folder.
// The current row is the palette the palette panels show.
class MPaletteList : public MListModel<MPalette>
{
    Q_OBJECT
public:
    explicit MPaletteList(QObject *parent = nullptr);

    // Appends the palettes of the files of a folder ("*.kxp" and "*.aco",
    // by name regardless of case); the start-up reads the user folder.
    // A palette file of a swatch file's name holds that palette as edited
    // here: the palette file is listed, not the swatch file beside it. A
    // file it cannot take is skipped and told with the start's other files
    // (MSetAsideFiles), set aside where its bytes are damaged.
    void loadFolder(const QString &folder);

private:
    MPalette *appendSystemPalette(const QString &name);
    void makeDefaultPalette();
    void makeNamedColors();
    void makeBigPalette();
};
