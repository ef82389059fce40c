/*
 * Installs itself as the application's dialog handler for its lifetime and answers each request
 * from a queue of scripted answers. respond() is the single path: it notifies the observer,
 * records the request, and then either takes the next answer or cancels. Answers are taken in
 * order whatever the dialog kind, so the test must queue them in the order the dialogs appear.
 */
#include "mtestdialogscript.h"
#include "mwidgetutility.h"

#include <algorithm>

MTestDialogScript::MTestDialogScript()
{
    // The handler captures this, so the destructor must clear it before the script goes.
    MWidgetUtility::setDialogHandler([this](MWidgetUtility::DialogRequest &request) { return respond(request); });
}

MTestDialogScript::~MTestDialogScript()
{
    MWidgetUtility::setDialogHandler(MWidgetUtility::DialogHandler());
}

MTestDialogScript &MTestDialogScript::answer(int value)
{
    m_answers.enqueue({value, QColor(), QString()});
    return *this;
}

MTestDialogScript &MTestDialogScript::answerColor(const QColor &color)
{
    m_answers.enqueue({1, color, QString()});
    return *this;
}

MTestDialogScript &MTestDialogScript::answerFile(const QString &path)
{
    m_answers.enqueue({1, QColor(), path});
    return *this;
}

MTestDialogScript &MTestDialogScript::answerText(const QString &text)
{
    // Text is stored in the same field as a file name. respond() copies it into the request's
    // input for text dialogs.
    m_answers.enqueue({1, QColor(), text});
    return *this;
}

bool MTestDialogScript::askedToSave() const
{
    return std::any_of(m_requests.cbegin(), m_requests.cend(), [](const MWidgetUtility::DialogRequest &request) {
        // The match is on the exact informative text of a choice dialog, so a reworded question
        // would no longer count.
        return request.kind == MWidgetUtility::ChoiceDialog
               && request.informativeText == QLatin1String("Do you want to save modifications?");
    });
}

MTestDialogScript &MTestDialogScript::observe(const std::function<void(const MWidgetUtility::DialogRequest &)> &observer)
{
    m_observer = observer;
    return *this;
}

int MTestDialogScript::respond(MWidgetUtility::DialogRequest &request)
{
    // The observer runs first, while the request still holds what the dialog proposed, and before
    // the answer overwrites it.
    if (m_observer)
        m_observer(request);
    m_requests.append(request);
    // With nothing queued, each kind gets its cancelling value. Message dialogs get Cancel, choice
    // dialogs get -1 (no choice), and every other kind gets 0.
    if (m_answers.isEmpty()) {
        switch (request.kind) {
        case MWidgetUtility::MessageDialog: return QMessageBox::Cancel;
        case MWidgetUtility::ChoiceDialog: return -1;
        default: return 0;
        }
    }
    const Answer answer = m_answers.dequeue();
    // An invalid colour leaves the dialog's own colour in place.
    if (request.kind == MWidgetUtility::ColorDialog && answer.color.isValid())
        request.color = answer.color;
    if (request.kind == MWidgetUtility::FileDialog)
        request.fileName = answer.fileName;
    if (request.kind == MWidgetUtility::TextDialog)
        request.input = answer.fileName;
    return answer.value;
}
