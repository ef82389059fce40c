/*
 * A dialog showing the help index file as plain text, in the code editors' font and without
 * wrapping. OK writes the text to the engine's index path. Only when that write succeeds does it
 * reload the engine's tree from the file and close as accepted. Cancel closes without writing.
 */
#include "dhelpindexeditor.h"
#include "ui_dhelpindexeditor.h"

#include "meditor.h"
#include "mhelpengine.h"
#include "mlogger.h"
#include "mutility.h"

#include <QFontMetrics>

DHelpIndexEditor::DHelpIndexEditor(MHelpEngine *engine, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DHelpIndexEditor)
    , m_engine(engine)
{
    ui->setupUi(this);
    // The code editors' font: the screen's scale applies to it already.
    const QFont font = MEditor::settingsFont();
    ui->textEdit->setFont(font);
    // A tab stop spans four spaces, measured with the fractional metrics of the same font.
    ui->textEdit->setTabStopDistance(4 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    ui->textEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString text;
    MUtility::readTextFile(text, m_engine->indexPath());
    ui->textEdit->setPlainText(text);
}

DHelpIndexEditor::~DHelpIndexEditor()
{
    delete ui;
}

QString DHelpIndexEditor::text() const
{
    return ui->textEdit->toPlainText();
}

void DHelpIndexEditor::setText(const QString &text)
{
    ui->textEdit->setPlainText(text);
}

void DHelpIndexEditor::on_btnOk_clicked()
{
    const QString path = m_engine->indexPath();
    // An empty path means no help root is set, and the dialog then stays open.
    if (path.isEmpty() || !MUtility::writeTextFile(text(), path)) {
        // The tree stays as it was: reloading an unwritten file would lose the edit's meaning.
        MLogger::log(QStringLiteral("Unable to write the help index %1").arg(path));
        return;
    }
    m_engine->loadIndex();
    accept();
}

void DHelpIndexEditor::on_btnCancel_clicked()
{
    reject();
}
