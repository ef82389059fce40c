/*
 * Composes one texture declaration for an effect from a variable name, an image file and wrap and
 * filter choices, which declaration() joins into a single line. Each combo box shows a readable
 * label and stores a keyword as item data, and keyword() reads that keyword back. The variable
 * menu appends path variables to the file name. The OK button refuses an empty name, an empty file
 * name, or a double quote in the file name.
 */
#include "dtextureparam.h"
#include "ui_dtextureparam.h"

#include "mpathvar.h"
#include "mpathvarlist.h"
#include "mregularfile.h"
#include "msettings.h"
#include "mutility.h"
#include "mwidgetutility.h"

#include <QFileInfo>
#include <QMenu>
#include <QRegularExpressionValidator>

namespace {
using Item = QPair<const char *, const char *>;

// The first string of a pair is the label and the second the keyword. Selecting index 0 makes the
// first pair the default, such as Linear mipmap linear for the min filter.
void fill(QComboBox *combo, const QList<Item> &items)
{
    for (const Item &item : items)
        combo->addItem(QString::fromLatin1(item.first), QString::fromLatin1(item.second));
    combo->setCurrentIndex(0);
}

QString keyword(const QComboBox *combo)
{
    return combo->currentData().toString();
}
} // namespace

DTextureParam::DTextureParam(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DTextureParam)
{
    ui->setupUi(this);
    // Only identifiers are accepted: a letter or underscore, then letters, digits or underscores,
    // so _tex2 passes and 2tex does not.
    ui->nameEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z_][a-zA-Z_0-9]*")), ui->nameEdit));
    fill(ui->minFilterEdit, {{"Linear mipmap linear", "LinearMipMapLinear"},
                             {"Nearest", "Nearest"},
                             {"Linear", "Linear"},
                             {"Nearest mipmap nearest", "NearestMipMapNearest"},
                             {"Nearest mipmap linear", "NearestMipMapLinear"},
                             {"Linear mipmap nearest", "LinearMipMapNearest"}});
    fill(ui->magFilterEdit, {{"Linear", "Linear"}, {"Nearest", "Nearest"}});
    const QList<Item> wraps = {{"Clamp to edge", "ClampToEdge"},
                               {"Clamp to border", "ClampToBorder"},
                               {"Repeat", "Repeat"},
                               {"Mirrored repeat", "MirroredRepeat"},
                               {"Mirror clamp to edge", "MirrorClampToEdge"}};
    fill(ui->wrapSEdit, wraps);
    fill(ui->wrapTEdit, wraps);

    auto *menu = new QMenu(ui->varBtn);
    // The list is read once to build the menu. Each action carries its variable's name in a
    // dynamic property, which addVar reads back.
    const MPathVarList variables;
    for (int i = 0; i < variables.count(); ++i) {
        const MPathVar *variable = variables.at(i);
        QAction *action = menu->addAction(variable->description());
        action->setProperty("variableName", variable->variable());
        connect(action, &QAction::triggered, this, &DTextureParam::addVar);
    }
    ui->varBtn->setMenu(menu);
}

DTextureParam::~DTextureParam()
{
    delete ui;
}

void DTextureParam::addVar()
{
    // sender() is null when addVar is called directly rather than through an action's signal.
    const QObject *action = sender();
    if (!action)
        return;
    // The variable goes at the end of the text, not at the cursor: a/ followed by a chosen
    // variable becomes a/ with the variable after it.
    ui->fileNameEdit->setText(ui->fileNameEdit->text() + action->property("variableName").toString());
}

void DTextureParam::on_okBtn_clicked()
{
    const QString fileName = ui->fileNameEdit->text().trimmed();
    QString problem;
    // The checks run in order, and only the first problem found is shown.
    if (ui->nameEdit->text().trimmed().isEmpty())
        problem = tr("Please, enter a variable name.");
    else if (fileName.isEmpty())
        problem = tr("Please, enter a file name.");
    else if (fileName.contains(QLatin1Char('"')))
        // The name is written between double quotes: one inside would end it early.
        problem = tr("A file name cannot contain a double quote.");
    if (!problem.isEmpty()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, QString(), problem);
        return;
    }
    accept();
}

void DTextureParam::on_cancelBtn_clicked()
{
    reject();
}

void DTextureParam::on_fileNameBtn_clicked()
{
    const QString path = MWidgetUtility::askOpenFileName(tr("Texture"), MSettings::instance()->lastFilesDir(),
                                                   MUtility::imageFileFilter(false).join(QStringLiteral(";;")));
    if (path.isEmpty())
        return;
    // A named pipe or a device would be refused only in the log when drawn.
    const QString refusal = MRegularFile::refusal(path);
    if (!refusal.isEmpty()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, tr("Texture"),
                                    tr("The file %1 cannot be used as a texture.").arg(path), QMessageBox::Ok,
                                    QMessageBox::NoButton, refusal);
        return;
    }
    const QFileInfo info(path);
    // canonicalFilePath resolves links and dot segments, and the folder is remembered so the next
    // file dialog opens there.
    ui->fileNameEdit->setText(info.canonicalFilePath());
    MSettings::instance()->set_lastFilesDir(info.absolutePath());
}

QString DTextureParam::declaration() const
{
    // With name tex, file a.png and the first entry of every combo box, this gives: texture tex
    // "a.png" wraps = ClampToEdge wrapt = ClampToEdge min filter = LinearMipMapLinear mag filter =
    // Linear;
    return QStringLiteral("texture ") + ui->nameEdit->text().trimmed() + QStringLiteral(" \"")
           + ui->fileNameEdit->text().trimmed() + QStringLiteral("\" wraps = ") + keyword(ui->wrapSEdit)
           + QStringLiteral(" wrapt = ") + keyword(ui->wrapTEdit) + QStringLiteral(" min filter = ")
           + keyword(ui->minFilterEdit) + QStringLiteral(" mag filter = ") + keyword(ui->magFilterEdit)
           + QLatin1Char(';');
}
