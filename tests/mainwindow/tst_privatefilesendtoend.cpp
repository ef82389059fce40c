#include "mcanvas.h"
#include "mmainwindow.h"
#include "msettings.h"
#include "mtestenvironment.h"
#include "mtestfolder.h"
#include "mtestmodaldriver.h"
#include "mtestrunningwindow.h"
#include "mtestwindowrun.h"
#include "mwidget.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScopeGuard>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The modes of what the real program makes under a home whose folders are
// missing, under umask 000: the whole application in this process, which
// has read no settings before.
namespace {
QStringList rootEntries()
{
    return QDir(QStringLiteral("/")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
} // namespace

class TestPrivateFilesEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    // Under umask 000, with the home's folders not made yet and the
    // temporary folder missing: every folder made under the home is 0700 and
    // every file 0600, but the document the painter saves and the PDF file
    // printed, which keep the painter's umask; nothing is made at the file
    // system's root.
    void ownFilesArePrivateWhateverTheUmask()
    {
        MTestFolder folder;
        const QString home = folder.path() + QStringLiteral("home");
        QVERIFY(QDir().mkpath(home));
        const QString document = home + QStringLiteral("/painting.kxd");
        const QString printout = home + QStringLiteral("/painting.pdf");
        const QString cacheHome = home + QStringLiteral("/.cache");
        const QStringList rootBefore = rootEntries();
        // Where the framework makes its runtime folder once the missing
        // temporary folder is dropped: the system's, shared with others.
        const passwd *me = ::getpwuid(::geteuid());
        QVERIFY(me);
        const QString runtime = QStringLiteral("/tmp/runtime-") + QString::fromLocal8Bit(me->pw_name);
        const bool runtimeBefore = QFileInfo::exists(runtime);
        const auto removeRuntime = qScopeGuard([&] {
            if (!runtimeBefore)
                QDir(runtime).removeRecursively();
        });
        {
            const MTestEnvironment environment({{"HOME", QFile::encodeName(home)},
                                               {"XDG_CONFIG_HOME", QByteArray()},
                                               {"XDG_DATA_HOME", QByteArray()},
                                               {"XDG_CACHE_HOME", QByteArray()},
                                               // Else the driver's cache goes to the account's home.
                                               {"MESA_SHADER_CACHE_DIR", QFile::encodeName(cacheHome)},
                                               {"XDG_RUNTIME_DIR", QByteArray()},
                                               {"TMPDIR", QFile::encodeName(folder.path() + QStringLiteral("missing"))}});
            const mode_t umaskBefore = ::umask(0);
            const auto restore = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
            bool saved = false;
            bool printed = false;
            runMainWindowOnce([&](MMainWindow *window) {
                saved = MTestRunningWindow::stroke(window->view()) && window->view()->canvas()->saveToFile(document);
                // File > Print, printed to a PDF file from its preview.
                MTestModalDriver::onNextDialog("QPrintPreviewDialog", [&](QDialog *dialog) {
                    auto *preview = qobject_cast<QPrintPreviewDialog *>(dialog);
                    auto *pages = dialog->findChild<QPrintPreviewWidget *>();
                    if (preview && pages) {
                        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
                        preview->printer()->setOutputFileName(printout);
                        pages->print();
                        printed = QFileInfo(printout).size() > 0;
                    }
                    dialog->reject();
                });
                window->findChild<QAction *>(QStringLiteral("actionPrint"))->trigger();
                // A preference changed, so that the settings are written.
                MSettings::instance()->set_textDuration(MSettings::instance()->textDuration() + 1);
                MSettings::instance()->sync();
            });
            QVERIFY(saved);
            QVERIFY(printed);
            QCOMPARE(::umask(0), mode_t(0));
        }
        QCOMPARE(rootEntries(), rootBefore);

        QStringList wrong;
        int folders = 0;
        QDirIterator entries(home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            struct stat status {};
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &status) == 0);
            const mode_t mode = status.st_mode & 07777;
            mode_t expected = 0;
            if (S_ISDIR(status.st_mode)) {
                expected = 0700;
                ++folders;
            } else if (S_ISREG(status.st_mode)) {
                expected = path == document || path == printout ? 0666 : 0600;
            } else {
                continue;
            }
            if (mode != expected)
                wrong << QStringLiteral("%1 %2").arg(mode, 4, 8, QLatin1Char('0')).arg(path.mid(home.size()));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        // The settings, the data folders, the driver's cache and the log at least.
        QVERIFY(QFileInfo::exists(home + QStringLiteral("/.config/Vantorel/KalmiDraw.conf")));
        QVERIFY(QFileInfo::exists(home + QStringLiteral("/.local/share/Vantorel/KalmiDraw/vantor.log")));
        QVERIFY(QFileInfo::exists(home + QStringLiteral("/.cache/mesa_shader_cache/index")));
        QVERIFY(folders >= 10);
    }
};

QTEST_APPLESS_MAIN(TestPrivateFilesEndToEnd)
#include "tst_privatefilesendtoend.moc"
