#pragma once

#include "mbrush.h"
#include "mparamlistof.h"

#include <QPointer>

class MShaderList;

// The brush library: every brush of the system and user brush folders, in
// the saved library order, with a current brush. A library without any brush
// gets a default one, so that there always is a brush to paint with.
class MBrushList : public MParamListOf<MBrush>
{
    Q_OBJECT
public:
    // effects: the library the brushes' engines are found in (not owned),
    // read before the brushes; without one no brush has an engine.
    explicit MBrushList(const MShaderList *effects = nullptr, QObject *parent = nullptr);
    // A library kept in other folders than the brush folders.
    MBrushList(const QString &systemFolder, const QString &userFolder, const MShaderList *effects = nullptr,
               QObject *parent = nullptr);

    const MShaderList *effects() const;

    // Brushes are children of the library.
    QObject *createItem() override;
    void loadItems(const QStringList &order, const Files &files) override;
    virtual void loadBrushes(const QStringList &order, const Files &files);

    // The brush of the row, or the default brush for a row that does not exist.
    MBrush *brush(int row) const;
    MBrush *currentBrush() const;
    int indexOfBrushId(const QString &id) const { return rowOfId(id); }
    bool removeBrushById(const QString &id) { return removeById(id); }
    // The base value of the setting in the current brush.
    double brushValue(int setting) const;

    // A new brush, saved to its user file and appended to the library; null
    // (nothing appended, and why given the logged reason) when its file
    // cannot be written.
    MBrush *createBrushNamed(const QString &group, const QString &description, QString *why = nullptr);
    // The same, with everything but the id copied from the source.
    MBrush *createBrush(const MBrush *source, const QString &group, const QString &description,
                        QString *why = nullptr);

    // The longest group or name a brush of the library may have: the names
    // show in menus and lists.
    static constexpr int MaximumNameLength = 100;

    // A brush read from a file outside the library, saved as a user brush and
    // appended; null when the file holds no brush or cannot be saved. A brush
    // whose id the library already has (or has a file for) gets a new id, so
    // that it never replaces another. Its names are cut to the limit and its
    // settings held to their ranges; changed tells which, in words.
    MBrush *importBrush(const QString &path, QStringList *changed = nullptr);
    // Whether the file is a JSON brush file: an object with a version and at
    // least one brush setting.
    static bool isBrushFile(const QString &path);

protected:
    bool readItem(QObject *item, const QString &path) override;

private:
    static MBrush *newDefaultBrush();

    QPointer<const MShaderList> m_effects;
};
