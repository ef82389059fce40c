#pragma once

#include <QMetaObject>
#include <QWidget>

#include <functional>

namespace Ui {
class MColorPaletteWidget;
}
class MColorList;
class MPalette;
class MPaletteList;
class MSwatchListWidget;

// The palette panel: chooses the library's current palette, shows it as a
// swatch strip, and creates, duplicates, renames and deletes user palettes,
// each change saved to that palette's own file at once.
class MColorPaletteWidget : public QWidget
{
    Q_OBJECT
public:
    // Shows the palettes of the list and sets and adds the painter's colours
    // of the colour list.
    MColorPaletteWidget(MPaletteList *palettes, MColorList *colors, QWidget *parent = nullptr);
    ~MColorPaletteWidget() override;

    QSize sizeHint() const override { return QSize(150, 300); }
    MSwatchListWidget *swatches() const;
    // Why the shown palette cannot take a change, in words; empty when it can.
    QString changeRefusal() const;

public slots:
    void setColor(const QColor &color);
    void newPalette();
    void savePalette();
    void duplicatePalette();
    void renamePalette();
    void deletePalette();
    void prependColor(const QColor &color);
    void appendColor(const QColor &color);
    void deleteColor();

signals:
    void colorChanged(const QColor &color, Qt::KeyboardModifiers modifiers);
    void selectPalette(bool isSystem);

private slots:
    void on_actionNew_triggered();
    void on_actionSave_triggered();
    void on_actionDuplicate_triggered();
    void on_actionRename_triggered();
    void on_actionDelete_triggered();
    void on_actionAdd_color_triggered();
    void on_actionRemove_color_triggered();
    void setCurrentPalette(int index);
    void onOverColorIndexChanged(int index);

private:
    MPalette *current() const;
    void makeConnections();
    void dropConnections();
    // Asks until the name is usable or the painter cancels (empty text).
    QString askName(const QString &defaultName, const MPalette *renamed = nullptr);
    // Asks a name, then lists the palette (a copy of the source's colours)
    // once its file is written; null when asked off or not written.
    MPalette *createPalette(const QString &defaultName, const MPalette *source = nullptr);
    // Changes the shown palette and writes it to its file; a change that
    // cannot be written is taken back and told.
    bool changeAndSave(const std::function<void(MPalette *)> &change);
    // Keeps the shown palette for the next start, by what it is.
    void rememberShown();
    // Writes the palette to its file; what kept it from it is told.
    bool saveTold(MPalette *palette);
    // Whether a listed palette, built in or the painter's, other than that
    // one, bears the name.
    bool listedOtherThan(const QString &name, const MPalette *palette) const;

    Ui::MColorPaletteWidget *ui;
    MPaletteList *m_palettes;
    MColorList *m_colors;
    QList<QMetaObject::Connection> m_connections;
};
