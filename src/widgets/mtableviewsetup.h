#pragma once

#include <QByteArray>
#include <QList>

class MTableModel;
class QTableView;

// Sets a table view up to show a table model's rows: whole rows picked one
// at a time, nothing edited in place, and only the named columns, in the
// order named.
class MTableViewSetup
{
public:
    // Names the model has no column of are left out.
    static void setup(QTableView *view, const MTableModel *model, const QList<QByteArray> &names);
    static void setColumnWidth(QTableView *view, const MTableModel *model, const QByteArray &name, int width);
    // Every row as high, however tall its contents.
    static void setRowHeight(QTableView *view, int height);
};
