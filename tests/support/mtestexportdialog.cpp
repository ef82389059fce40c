/*
 * Drives the export command end to end. It queues the file answer, registers a handler for the
 * next "DExport" dialog, and triggers the action. The handler runs meanwhile, adjusts the named
 * check boxes and presses OK. The result then checks that the handler ran and that the script saw
 * exactly the one file request.
 */
#include "mtestexportdialog.h"

#include "mtestdialogscript.h"
#include "mtestmodaldriver.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

namespace MTestExportDialog {

bool exportTo(QMainWindow *window, const QString &path, const QMap<QString, bool> &ticks,
              const std::function<void(QDialog *)> &meanwhile)
{
    auto *command = window->findChild<QAction *>(QStringLiteral("actionExportAsImage"));
    if (!command)
        return false;
    bool played = false;
    bool found = true;
    MTestDialogScript script;
    // The answer must be queued before the trigger, because the file dialog is asked for while the
    // action runs.
    script.answerFile(path);
    MTestModalDriver::onNextDialog("DExport", [&](QDialog *dialog) {
        if (meanwhile)
            meanwhile(dialog);
        for (auto tick = ticks.cbegin(); tick != ticks.cend(); ++tick) {
            auto *box = dialog->findChild<QCheckBox *>(tick.key());
            found = found && box;
            // Only boxes whose state differs are clicked, so each box ends in the wanted state.
            if (box && box->isChecked() != tick.value())
                MTestModalDriver::click(box);
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    }, &played);
    command->trigger();
    // Any extra request, such as an error message, makes the count differ from one.
    return played && found && script.pending() == 0 && script.requests().size() == 1;
}

} // namespace MTestExportDialog
