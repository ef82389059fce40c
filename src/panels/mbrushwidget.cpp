/*
 * Hosts the brush list under a filter field and searches the library by wildcard text. Typing
 * restarts the search at row 0, and Return continues from the row after the current one. A match
 * becomes the library's current row, which the list shows.
 */
#include "mbrushwidget.h"
#include "ui_mbrushwidget.h"

#include "mbrush.h"
#include "mbrushlist.h"
#include "mbrushlistwidget.h"

#include <QRegExp>

MBrushWidget::MBrushWidget(QWidget *parent) : QWidget(parent), ui(new Ui::MBrushWidget)
{
    ui->setupUi(this);
    connect(ui->filterEdit, &QLineEdit::textChanged, this, &MBrushWidget::findFirst);
    connect(ui->filterEdit, &QLineEdit::returnPressed, this, &MBrushWidget::findNext);
    connect(ui->brushListWidget, &MBrushListWidget::doubleClick, this, &MBrushWidget::doubleClick);
    connect(ui->brushListWidget, &MBrushListWidget::brushValuesChanged, this, &MBrushWidget::brushValuesChanged);
}

MBrushWidget::~MBrushWidget() = default;

MBrushList *MBrushWidget::brushes() const
{
    return m_brushes;
}

void MBrushWidget::setBrushes(MBrushList *brushes)
{
    m_brushes = brushes;
    ui->brushListWidget->setSourceModel(brushes);
}

MBrushListWidget *MBrushWidget::brushListWidget() const
{
    return ui->brushListWidget;
}

void MBrushWidget::findFirst()
{
    findFrom(0);
}

void MBrushWidget::findNext()
{
    if (m_brushes)
        findFrom(m_brushes->currentRow() + 1);
}

void MBrushWidget::findFrom(int start)
{
    MBrushList *library = m_brushes;
    const int count = library ? library->count() : 0;
    if (count == 0)
        return;
    // Past the last row the search goes round to the first, so that Return
    // after the last match finds the first one again.
    if (start < 1 || start >= count)
        start = 0;
    // The trimmed text is wrapped in stars and matched case-insensitively against the group joined
    // to the description. An empty text matches every brush, so findFirst selects row 0.
    const QRegExp pattern(QLatin1Char('*') + ui->filterEdit->text().trimmed() + QLatin1Char('*'),
                          Qt::CaseInsensitive, QRegExp::Wildcard);
    int row = start;
    // Each row is visited at most once, starting at start and wrapping, and the loop stops back at
    // start when nothing matches.
    do {
        const MBrush *brush = library->brush(row);
        if (pattern.indexIn(brush->group() + brush->description()) != -1) {
            library->setCurrentRow(row);
            return;
        }
        row = (row + 1) % count;
    } while (row != start);
}

void MBrushWidget::on_btnSort_clicked()
{
    emit sortList();
}
