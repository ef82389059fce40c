#include "mapplication.h"

#include "mlogcategory.h"
#include "mbrushinputinfolist.h"
#include "mbrushsettinginfolist.h"
#include "mcachefolder.h"
#include "mcolorlist.h"
#include "mcrashhandler.h"
#include "mdatafoldercheck.h"
#include "mendsignals.h"
#include "mfilelock.h"
#include "mfolders.h"
#include "mhandedfiles.h"
#include "mlibraries.h"
#include "mlogger.h"
#include "mlostwindowwatch.h"
#include "mmainwindow.h"
#include "mmemoryshortage.h"
#include "mopengl.h"
#include "mpathvarlist.h"
#include "mplatform.h"
#include "mrandom.h"
#include "msetasidefiles.h"
#include "mshapelist.h"
#include "msettings.h"
#include "msettingsformat.h"
#include "mshadercachecheck.h"
#include "msingleinstance.h"
#include "mtablet.h"
#include "mutility.h"
#include "mwidget.h"
#include "mwidgetutility.h"
#include "mxdisplay.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSplashScreen>
#include <QSurfaceFormat>
#include <QTabletEvent>
#include <QTime>
#include <QTimer>
#include <QTranslator>

#include <climits>
#include <cstdio>
#include <csignal>
#include <memory>

#include <sys/statvfs.h>

namespace {
const QString kInstanceKey = QStringLiteral("com.vantorel.kalmidraw");
const QString kStartupMutex = QStringLiteral("{E28548C0-40FA-45E3-B5AA-856CDD0D68C2}");
// How long a start waits for the program holding the lock to listen, from
// when that took its lock.
constexpr int kClaimTimeoutMs = 10000;
// The least time between two raises of the window.
constexpr qint64 kRaiseIntervalMs = 300;
// How much of a name too long to be a file's the log keeps.
constexpr int kShownNameLength = 200;
// The room a start needs: for the application (the window system's and the
// graphics driver's threads, each with room for its allocations), then for
// the window and what its first frames make, and the room left beside them
// for the frames and a box.
constexpr qint64 kApplicationRoom = qint64(1280) << 20;
constexpr qint64 kCoreRoom = qint64(128) << 20;
constexpr qint64 kWindowRoom = qint64(400) << 20;
constexpr qint64 kFramesRoom = qint64(250) << 20;

// The file a start names. A start that hands its file over decides before
// the window system has taken its own options out of the arguments, so
// those options, and the value each takes, are passed over here too.
QString fileArgument(const QStringList &arguments)
{
    static const QStringList withValue{
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),   QStringLiteral("qwindowgeometry"),    QStringLiteral("geometry"),
        QStringLiteral("qwindowtitle"), QStringLiteral("title"),          QStringLiteral("qwindowicon"),
        QStringLiteral("icon"),     QStringLiteral("session"),            QStringLiteral("display"),
        QStringLiteral("name"),     QStringLiteral("style"),              QStringLiteral("stylesheet")};
    static const QStringList alone{QStringLiteral("reverse"),     QStringLiteral("testability"),
                                   QStringLiteral("sync"),        QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"),      QStringLiteral("dograb"),
                                   QStringLiteral("qmljsdebugger")};
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        QString option = argument.startsWith(QLatin1String("--")) ? argument.mid(2)
                         : argument.startsWith(QLatin1Char('-')) ? argument.mid(1)
                                                                  : QString();
        const bool joined = option.contains(QLatin1Char('='));
        option = option.section(QLatin1Char('='), 0, 0);
        if (!option.isEmpty() && withValue.contains(option)) {
            if (!joined)
                ++i;
            continue;
        }
        if (!option.isEmpty() && alone.contains(option))
            continue;
        return argument;
    }
    return QString();
}

// A start that shows no window tells its terminal, too.
void toTerminal(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}
} // namespace

MApplication::MApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setInstance(this);
    // Kept from the start, given up when memory runs short.
    MMemoryShortage::keepReserve();
    m_raiseLater.setSingleShot(true);
    connect(&m_raiseLater, &QTimer::timeout, this, &MApplication::raiseWindow);
    m_splash = new QSplashScreen(QPixmap(QStringLiteral(":/icons/logo/splash.png")));
    name();
    // Before anything reads or writes a setting.
    MSettingsFormat::install();
    // Told with the start's other notices once the window is up.
    MWidgetUtility::gatherSettingsFailures();
    MWidgetUtility::showSettingsFailures();
    m_splash->show();
    processEvents();
}

void MApplication::name()
{
    setOrganizationName(QStringLiteral("Vantorel"));
    setOrganizationDomain(QStringLiteral("vantorel.com"));
    setApplicationName(QStringLiteral("KalmiDraw"));
}

MApplication::~MApplication()
{
    delete m_splash;
    m_splash = nullptr;
    if (existingInstance() == this)
        setInstance(nullptr);
}

int MApplication::runMain(int &argc, char **argv)
{
    // A write past the file size limit, or into a pipe or socket whose
    // reader went, fails with its error and is told where it happened,
    // instead of ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // Before anything is made on disk, the framework's and the driver's
    // files too; the painter's umask comes back with the end of the run.
    MPlatform::makeFilesPrivate();
    const auto painterUmask = qScopeGuard([] { MPlatform::restoreUmask(); });
    const bool temporaryDropped = MFolders::dropMissingTemporaryFolder();
    // Before the first context, which opens the driver's shader cache.
    MShaderCacheCheck::check(::statvfs);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QSurfaceFormat::setDefaultFormat(MOpenGL::defaultFormat());

    // A restart inside the process keeps the log of the earlier runs, and the
    // lock that made this process the program.
    bool sessionStarted = false;
    std::unique_ptr<MFileLock> instanceLock;
    // The shape library and the painter's colours, too, outlive a restart.
    Kept kept;
    for (;;) {
        if (!instanceLock) {
            // Decided before anything else starts, the window system too: the
            // file this start was asked to open goes to the program when it
            // is not this one, and such a start ends without a splash screen.
            QStringList hello{QStringLiteral("hello")};
            QString unreachable;
            MSingleInstance::Claim claim = MSingleInstance::Program;
            QString noDisplay;
            {
                QCoreApplication bare(argc, argv);
                name();
                const QString file = fileArgument(QCoreApplication::arguments());
                if (!file.isEmpty())
                    hello.append(QFileInfo(file).absoluteFilePath());
                instanceLock = std::make_unique<MFileLock>(MSingleInstance::lockPath(kInstanceKey));
                claim = MSingleInstance::claim(*instanceLock, kInstanceKey, hello, kClaimTimeoutMs, &unreachable);
                if (claim == MSingleInstance::HandedOver) {
                    MLogger::log(QStringLiteral("Only one instance at a time!"));
                    tellHandedOver(hello.value(1));
                    return 0;
                }
                // The framework would end the process on a signal without one.
                noDisplay = MXDisplay::refusal(QCoreApplication::arguments());
            }
            if (!noDisplay.isEmpty()) {
                refuseStart(noDisplay);
                return 1;
            }
            if (claim != MSingleInstance::Program) {
                auto *app = new MApplication(argc, argv);
                app->tellNoAnswer(hello.value(1), unreachable);
                delete app;
                return 1;
            }
        }
        // The window system and the graphics driver take much of their room
        // as the application is made, a thread of their own for each core.
        if (!sessionStarted && !hasRoomToStart(kApplicationRoom + kCoreRoom * MPlatform::usableCores()))
            return 1;
        auto *app = new MApplication(argc, argv);
        auto *guard = new MSingleInstance();

        if (!sessionStarted) {
            MLogger::startSession();
            MCrashHandler::install(MLogger::logFilePath());
            if (temporaryDropped)
                MLogger::log(QStringLiteral("TMPDIR names no folder: the system's temporary folder is used"));
            sessionStarted = true;
        }
        // Nobody may be there to answer a question: the program ends as when
        // its window is lost. Left to the loop, so that an end asked for while
        // the window is still being made is not lost before the loop runs.
        bool endAsked = false;
        auto *ends = new MEndSignals(app);
        QObject::connect(ends, &MEndSignals::received, app, [&endAsked, app](int signal) {
            MLogger::log(QStringLiteral("Ended by %1: this start ends").arg(MEndSignals::name(signal)));
            app->keepSettings();
            endAsked = true;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
        });
        // At once, so that later starts hand over instead of waiting for the window.
        guard->listen(kInstanceKey);

        if (!app->init(guard, &kept)) {
            const int result = app->m_startRefused ? 1 : 0;
            app->cleanup();
            guard->close();
            delete guard;
            delete app;
            return result;
        }

        // An end asked for while the window was made found no loop to end.
        const int result = endAsked ? 1 : app->exec();
        app->cleanup();
        guard->close();
        delete guard;
        delete app;
        if (result != RestartExitCode)
            return result;
    }
}

void MApplication::tellHandedOver(const QString &file)
{
    // The running copy's window may be on another display, where the
    // painter at this one sees nothing happen: the terminal is told.
    const QString handed = file.isEmpty() ? QStringLiteral("its window was asked to come to the front")
                                          : QStringLiteral("%1 was handed to it to open").arg(file);
    toTerminal(MLogger::log(
        QStringLiteral("KalmiDraw is already running for this user, on this display or another: %1. One copy runs "
                       "at a time: work in its window, or end it there and start KalmiDraw again here")
            .arg(handed)));
}

void MApplication::keepSettings()
{
    // A window not shown yet has no layout of the painter's to keep.
    if (m_mainWindow && m_mainWindow->isVisible())
        m_mainWindow->keepWindowSettings();
    if (MSettings *settings = MSettings::existingInstance())
        MSettingsFormat::sync(*settings);
}

void MApplication::tellNoAnswer(const QString &file, const QString &unreachable)
{
    const QString notOpened = file.isEmpty() ? QString() : QStringLiteral(" without opening ") + file;
    if (unreachable.isEmpty())
        MLogger::log(QStringLiteral("Another copy runs but did not answer: this start ends%1").arg(notOpened));
    else
        MLogger::log(QStringLiteral("Another copy runs but cannot be reached: %1: this start ends%2")
                         .arg(unreachable, notOpened));
    // Without a screen to show it on, the log has it.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    if (m_splash)
        m_splash->close();
    if (!unreachable.isEmpty()) {
        const QString text = file.isEmpty()
                                 ? tr("KalmiDraw is already running but cannot be reached: %1.").arg(unreachable)
                                 : tr("KalmiDraw is already running but cannot be reached: %1. %2 was not opened.")
                                       .arg(unreachable, QDir::toNativeSeparators(file));
        MWidgetUtility::showMessage(QMessageBox::Warning, QStringLiteral("KalmiDraw"), text, QMessageBox::Ok,
                                    QMessageBox::NoButton,
                                    tr("Files cannot be handed over to the running copy until that is mended."));
        return;
    }
    const QString text = file.isEmpty()
                             ? tr("KalmiDraw is already running but does not answer.")
                             : tr("KalmiDraw is already running but does not answer: %1 was not opened.")
                                   .arg(QDir::toNativeSeparators(file));
    MWidgetUtility::showMessage(QMessageBox::Warning, QStringLiteral("KalmiDraw"), text, QMessageBox::Ok,
                                QMessageBox::NoButton, tr("Try again once it answers."));
}

bool MApplication::hasRoomToStart(qint64 bytes)
{
    // The address space the window system's and the driver's threads
    // reserve, not memory: free memory is the system's to page, and a
    // machine short of it still starts the program.
    const qint64 left = MPlatform::addressSpaceLeft();
    if (left < 0 || left >= bytes)
        return true;
    refuseStart(QStringLiteral("its limit on address space (ulimit -v) leaves %1 MB free, and starting needs about "
                               "%2 MB more. Raise that limit, or lift it (ulimit -v unlimited), where KalmiDraw is "
                               "started")
                    .arg(left >> 20)
                    .arg(bytes >> 20));
    return false;
}

void MApplication::refuseStart(const QString &why)
{
    // Nothing more is drawn: a box would need the room there is not.
    toTerminal(MLogger::systemError(QStringLiteral("KalmiDraw cannot start: %1.").arg(why)));
}

void MApplication::showSplashMessage(const QString &message)
{
    if (m_splash)
        m_splash->showMessage(message, Qt::AlignLeft | Qt::AlignBottom, Qt::black);
}

bool MApplication::init(MSingleInstance *guard, Kept *kept)
{
    MPlatform::createStartupMutex(kStartupMutex);
    if (guard) {
        connect(guard, &MSingleInstance::messageReceived, this, &MApplication::openHandedFile);
    }
    MRandom::seed(unsigned(QTime::currentTime().msec()));

    MSettings::instance();
    loadTranslation(QStringLiteral("kalmi"));
    loadTranslation(QStringLiteral("qt"));
    showSplashMessage(QApplication::translate("QApplication", "translation loaded..."));

    m_tablet = std::make_unique<MTablet>();
    MOpenGL::instance();
    m_libraries = std::make_unique<MLibraries>([this](const QString &message) { showSplashMessage(message); },
                                               kept ? kept->shapes.get() : nullptr);
    if (kept && !kept->shapes)
        kept->shapes = m_libraries->releaseShapes();

    MSettings::instance()->set_undoMemorySize(0.0);
    // Another running copy's files stay: only what no running copy owns goes.
    MCacheFolder::clear(false);

    if (!MOpenGL::instance()->initialize()) {
        MWidgetUtility::showMessage(QMessageBox::Critical, QStringLiteral("KalmiDraw"),
                              tr("Can't run KalmiDraw: your graphic card driver is not supported."), QMessageBox::Ok);
        return false;
    }

    // What the first frames need is made now, before the document is opened
    // and the window shows: made later, short of room, it would end the
    // program in the graphics driver.
    if (!hasRoomToStart(kWindowRoom)) {
        m_startRefused = true;
        return false;
    }
    MOpenGL::describeSystem();
    if (kept && !kept->colors)
        kept->colors = std::make_unique<MColorList>();
    m_mainWindow = new MMainWindow(m_libraries.get(), kept ? kept->colors.get() : nullptr);
    m_mainWindow->useTablet(m_tablet.get());
    if (!m_mainWindow->view()->prepareFirstFrames()) {
        refuseStart(QStringLiteral("there was not enough memory for the window's first frames. Closing other "
                                   "programs, or a higher limit on the memory it may take, may help"));
        m_startRefused = true;
        return false;
    }
    if (!hasRoomToStart(kFramesRoom)) {
        m_startRefused = true;
        return false;
    }

    const QString file = fileArgument(QCoreApplication::arguments());
    if (!file.isEmpty() && QFile::exists(file)) {
        MSettings::instance()->set_startupFile(file);
    } else if (!file.isEmpty()) {
        // Not kept in the settings, where it would come back at every start;
        // the painter is told once the window is up.
        MMainWindow *window = m_mainWindow;
        QTimer::singleShot(0, window, [window, file]() {
            if (window->isVisible())
                window->openFile(file);
        });
    }

    m_handedFiles = new MHandedFiles(m_mainWindow);
    if (!m_pendingHandedFile.isEmpty())
        m_handedFiles->open(m_pendingHandedFile);
    m_pendingHandedFile.clear();

    m_mainWindow->show();
    // A full data folder, settings not saved, files of the painter's skipped
    // and shader caches turned off at the start are told once, over the
    // window, in one notice.
    const QString folder = MDataFolderCheck::notice(MFolders::userDataPath(), ::statvfs);
    QStringList notices;
    for (const QString &notice : {folder, MWidgetUtility::takeSettingsFailures(), MSetAsideFiles::takeNotice(),
                                  MShaderCacheCheck::takeNotice()}) {
        if (!notice.isEmpty())
            notices.append(notice);
    }
    if (!notices.isEmpty()) {
        MWidget *view = m_mainWindow->view();
        // The caption over the view lays its text out as one paragraph.
        const QString notice = notices.join(QLatin1Char(' '));
        QTimer::singleShot(0, view, [view, notice] { view->tell(notice); });
    }
    // A window destroyed by another program leaves no program behind
    // without one, holding the lock later starts hand their files to: it
    // ends as when its display is lost.
    m_lostWindow = std::make_unique<MLostWindowWatch>(m_mainWindow, [] {
        MLogger::log(QStringLiteral("The main window was destroyed by another program: this start ends"));
        QCoreApplication::exit(1);
    });
    installNativeEventFilter(m_lostWindow.get());
    if (m_splash) {
        // Its wait for the window processes events for as long as they come,
        // the view's first zoom among them: wait in the event loop instead, so
        // that the start ends at the window.
        QSplashScreen *splash = m_splash;
        QPointer<MMainWindow> window = m_mainWindow;
        QTimer::singleShot(0, splash, [splash, window]() {
            if (window && window->isVisible())
                splash->finish(window);
            else
                splash->close();
        });
    }
    return true;
}

void MApplication::cleanup()
{
    if (m_lostWindow) {
        removeNativeEventFilter(m_lostWindow.get());
        m_lostWindow.reset();
    }
    delete m_mainWindow;
    m_mainWindow = nullptr;
    m_handedFiles = nullptr;
    MCacheFolder::clear(true);

    m_libraries.reset();
    MOpenGL::destroyInstance();
    m_tablet.reset();
    MSettings::destroyInstance();
}

void MApplication::loadTranslation(const QString &prefix)
{
    const QString lang = MUtility::safeLanguageId(MSettings::instance()->userLangId());
    // The program's texts are English: there is nothing to look for.
    if (lang == QLatin1String("en"))
        return;
    auto *translator = new QTranslator(this);
    const QString name = QStringLiteral("%1_%2").arg(prefix.toLower(), lang);
    const QString path = MUtility::translationsDirectory() + name + QStringLiteral(".qm");
    if (!QFile::exists(path))
        qCDebug(lcApp).noquote() << QStringLiteral("%1::%2").arg(QStringLiteral("mapplication"), QStringLiteral("MApplication::loadTranslation"))
                           << "error file not found" << path;
    const QString kind = prefix == QLatin1String("qt") ? QStringLiteral("framework") : QStringLiteral("application");
    if (translator->load(QLocale(lang), path, QString(), QString(), QString())) {
        installTranslator(translator);
        MLogger::log(QStringLiteral("%1 translation loaded, langId = %2").arg(kind, lang));
    } else {
        MLogger::log(QStringLiteral("Error loading %1 translation, langId = %2, path = %3")
                         .arg(kind, lang, MUtility::translationsDirectory()));
    }
}

void MApplication::openHandedFile(const QStringList &lines)
{
    if (lines.value(0) != QLatin1String("hello")) {
        MLogger::log(QStringLiteral("A message to the instance socket that no start sends is ignored"));
        return;
    }
    // A start wants the window, with or without a file.
    raiseWindow();
    const QString file = lines.value(1);
    if (file.isEmpty())
        return;
    // No file has a longer name: nothing is asked of the disk for it, and
    // the log keeps its beginning.
    const int length = QFile::encodeName(file).size();
    if (length >= PATH_MAX) {
        MLogger::systemError(QStringLiteral("File handed over by another start not opened: its name is %1 bytes long, "
                                            "longer than the system allows: %2...")
                                 .arg(length)
                                 .arg(file.left(kShownNameLength)));
        return;
    }
    MLogger::log(QStringLiteral("File handed over by another start: %1").arg(file));
    // A start may hand its file over while this one is still starting.
    if (!m_handedFiles) {
        if (!m_pendingHandedFile.isEmpty())
            MHandedFiles::logNotOpened(m_pendingHandedFile);
        m_pendingHandedFile = file;
        return;
    }
    m_handedFiles->open(file);
}

void MApplication::raiseWindow()
{
    if (!m_mainWindow)
        return;
    // However fast starts come, the window manager is asked a few times a
    // second at most: the starts between get the raise that follows.
    if (m_lastRaise.isValid() && m_lastRaise.elapsed() < kRaiseIntervalMs) {
        if (!m_raiseLater.isActive())
            m_raiseLater.start(int(kRaiseIntervalMs - m_lastRaise.elapsed()));
        return;
    }
    m_raiseLater.stop();
    m_lastRaise.start();
    m_mainWindow->raise();
    m_mainWindow->showMaximized();
    m_mainWindow->activateWindow();
}

bool MApplication::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::FileOpen:
        return true;
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity: {
        // Pen 1, cursor 2, eraser 3, anything else 0: the framework's own numbering.
        const int device = int(static_cast<QTabletEvent *>(e)->pointerType());
        if (m_tablet)
            m_tablet->set_proximityDevice(device);
        return false;
    }
    default:
        return QApplication::event(e);
    }
}
