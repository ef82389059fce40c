/*
 * Finds an effect's row in a table view by its description and clicks it as a user would. The row
 * is found through the sort-filter proxy and the shader list behind it. click() depends on
 * cellOf() and then waits for the cell to become visible.
 */
#include "mtesteffectlist.h"

#include "mshader.h"
#include "mshaderlist.h"

#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>

namespace MTestEffectList {

QModelIndex cellOf(const QTableView *view, const QString &description)
{
    // Only a proxy over an MShaderList is understood. Any other model gives an invalid index.
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(view->model());
    if (!proxy)
        return QModelIndex();
    const auto *library = qobject_cast<const MShaderList *>(proxy->sourceModel());
    if (!library)
        return QModelIndex();
    int column = 0;
    // Hidden leading columns are skipped, so the returned cell has a visible rectangle to click.
    while (column < proxy->columnCount() && view->isColumnHidden(column))
        ++column;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        const QModelIndex index = proxy->index(row, column);
        // Proxy rows may be sorted or filtered, so the row is mapped back before the shader is
        // looked up.
        const MShader *shader = library->shaderAt(proxy->mapToSource(index).row());
        if (shader && shader->description() == description)
            return index;
    }
    return QModelIndex();
}

QModelIndex click(QTableView *view, const QString &description)
{
    const QModelIndex cell = cellOf(view, description);
    if (!cell.isValid())
        return cell;
    view->scrollTo(cell);
    // Scrolling may take effect later, so this waits until the cell's centre is inside the
    // viewport. On timeout it reports failure without clicking.
    if (!QTest::qWaitFor([&] { return view->viewport()->rect().contains(view->visualRect(cell).center()); }))
        return QModelIndex();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(cell).center());
    return cell;
}

} // namespace MTestEffectList
