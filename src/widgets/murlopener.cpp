#include "murlopener.h"

#include "mlogger.h"
#include "mplatform.h"
#include "mwidgetutility.h"

#include <QDesktopServices>
#include <QProcess>

namespace {
// What the opener said last is kept, not all of it: a browser it waits for
// may write for as long as it runs.
constexpr int keptOutput = 2000;
} // namespace

MUrlOpener::MUrlOpener(const QStringList &schemes, QObject *parent)
    : QObject(parent)
    , m_schemes(schemes)
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

MUrlOpener::~MUrlOpener()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    // An opener still waiting for the program it started is let go: that
    // program goes on without it.
    for (QProcess *process : findChildren<QProcess *>()) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(1000);
    }
}

void MUrlOpener::open(const QUrl &url)
{
    QStringList command = MPlatform::openerCommand(url.toString());
    const QString program = command.takeFirst();
    auto *process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());
    auto *said = new QString;
    connect(process, &QObject::destroyed, [said] { delete said; });
    connect(process, &QProcess::readyReadStandardError, this, [process, said] {
        *said += QString::fromLocal8Bit(process->readAllStandardError());
        if (said->size() > keptOutput)
            *said = said->right(keptOutput);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, url](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        const QString why = process->errorString();
        process->deleteLater();
        later(url, why);
    });
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process, url, said](int code, QProcess::ExitStatus status) {
                *said += QString::fromLocal8Bit(process->readAllStandardError());
                const QString why = said->trimmed();
                process->deleteLater();
                if (status != QProcess::NormalExit || code != 0)
                    later(url, why);
            });
    process->start(program, command);
}

void MUrlOpener::later(const QUrl &url, const QString &said)
{
    // The box turns the event loop: not inside the handler of a process
    // that is going, nor of an opener that may go meanwhile.
    QMetaObject::invokeMethod(this, [this, url, said] { tell(url, said); }, Qt::QueuedConnection);
}

void MUrlOpener::tell(const QUrl &url, const QString &said)
{
    MLogger::log(QStringLiteral("No program opened %1: %2").arg(url.toString(), said));
    const bool file = url.isLocalFile();
    const QString shown = file ? url.toLocalFile() : url.toString();
    MWidgetUtility::showMessage(
        QMessageBox::Warning, file ? tr("Open file") : tr("Web page"),
        file ? tr("No program could be started to show %1: install one that shows such files, or open the file "
                  "with one yourself.")
                   .arg(shown)
             : tr("No web browser could be started to show %1: install a web browser, or open the address in "
                  "one yourself.")
                   .arg(shown),
        QMessageBox::Ok, QMessageBox::NoButton, said);
}
