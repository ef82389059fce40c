#include "mhandedfiles.h"

#include "mdocumentcommands.h"
#include "mdocumentevents.h"
#include "mdocumentgate.h"
#include "mdocumentparts.h"
#include "mlogger.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "mundohistory.h"
#include "mwidgetutility.h"
#include "mwidget.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

MHandedFiles::MHandedFiles(MMainWindow *window)
    : QObject(window)
    , m_window(window)
{
    connect(window, &MMainWindow::shown, this, [this]() {
        m_ready = true;
        next();
    });
    // Nothing more is opened or asked in a window that is going.
    connect(window, &MMainWindow::closing, this, [this]() {
        m_ready = false;
        if (!m_waiting.isEmpty())
            logNotOpened(m_waiting, QStringLiteral("the window was closed"));
        m_waiting.clear();
    });
    connect(window->view()->parts().events, &MDocumentEvents::modifiedChanged, this, &MHandedFiles::canvasModifiedChanged);
    // Once the box of the command's question has gone and the command is over.
    connect(window->documentCommands(), &MDocumentCommands::askingEnded, this, &MHandedFiles::next,
            Qt::QueuedConnection);
}

void MHandedFiles::open(const QString &path)
{
    // It would replace the window's own start-up file, were that not opened yet.
    MSettings::instance()->set_startupFile(QString());
    if (!m_waiting.isEmpty())
        logNotOpened(m_waiting);
    m_waiting = path;
    if (m_question) {
        MWidgetUtility::setBoxTexts(m_question, questionText(), m_question->informativeText());
        return;
    }
    next();
}

void MHandedFiles::logNotOpened(const QString &path, const QString &reason)
{
    MLogger::log(QStringLiteral("File handed over by another start not opened: %1: %2").arg(reason, path));
}

QString MHandedFiles::questionText() const
{
    return tr("Open %1").arg(QDir::toNativeSeparators(m_waiting));
}

void MHandedFiles::next()
{
    // A command of the window that asked about unsaved changes goes first:
    // one question at a time, and none about a document that command replaces.
    // Nor does anything replace a document a step holds, or ask about a
    // change not whole yet: the file waits at the window's gate.
    while (m_ready && !m_opening && !m_answering && !m_question && !m_waiting.isEmpty()
           && !m_window->documentCommands()->isAsking() && !waitsForStep()) {
        // A stroke still held, or an item still being placed, is a change to ask about.
        m_window->view()->settleForDocument();
        if (documentModified()) {
            ask();
            return;
        }
        const QString path = m_waiting;
        m_waiting.clear();
        load(path);
    }
}

void MHandedFiles::load(const QString &path)
{
    m_opening = true;
    m_window->loadFile(path, false);
    m_opening = false;
}

void MHandedFiles::ask()
{
    const QStringList buttons{tr("Save"), tr("Don't save"), tr("Cancel")};
    const QString informative = tr("Do you want to save modifications?");
    if (MWidgetUtility::hasDialogHandler()) {
        answered(MWidgetUtility::askChoice(buttons, questionText(), informative));
        return;
    }
    // Not run in a loop of its own: files handed over meanwhile rename it,
    // and it can be withdrawn.
    m_question = new QMessageBox(QMessageBox::Question, QStringLiteral("KalmiDraw"), QString(), QMessageBox::NoButton,
                                 m_window);
    m_question->setAttribute(Qt::WA_DeleteOnClose);
    MWidgetUtility::setBoxTexts(m_question, questionText(), informative);
    QList<QAbstractButton *> added;
    for (const QString &label : buttons)
        added.append(m_question->addButton(label, QMessageBox::ActionRole));
    m_question->setDefaultButton(qobject_cast<QPushButton *>(added.first()));
    m_question->setEscapeButton(added.last());
    QMessageBox *question = m_question;
    connect(question, &QMessageBox::finished, this, [this, question, added]() {
        if (m_question != question)
            return; // withdrawn
        m_question = nullptr;
        // Acted on once the box's handler returned: a save or a refusal opens
        // a modal loop of its own, and the box goes meanwhile. Files handed
        // over until then count as the newest.
        const int choice = added.indexOf(question->clickedButton());
        m_answering = true;
        QTimer::singleShot(0, this, [this, choice]() {
            m_answering = false;
            answered(choice);
        });
    });
    m_question->open();
}

void MHandedFiles::answered(int choice)
{
    // Save or Don't save while a step began meanwhile: asked again once it
    // is over, about the document it leaves.
    if ((choice == 0 || choice == 1) && waitsForStep())
        return;
    const QString path = m_waiting;
    m_waiting.clear();
    // Kept as it is: the question was cancelled, or the save did not happen.
    if (choice == 0 || choice == 1) {
        // Files handed over while the save asks for a name wait for it.
        m_answering = true;
        const bool saved = choice == 1 || m_window->save() != QMessageBox::Cancel;
        m_answering = false;
        if (saved)
            load(path);
    }
    next();
}

bool MHandedFiles::waitsForStep()
{
    return m_window->documentGate()->waits(this, [this]() { next(); });
}

bool MHandedFiles::documentModified() const
{
    return !m_window->view()->parts().history->isClean();
}

void MHandedFiles::canvasModifiedChanged()
{
    if (!m_question || documentModified())
        return;
    // Nothing left to save: the question has no reason any more.
    QMessageBox *question = m_question;
    m_question = nullptr;
    question->done(-1);
    next();
}
