#include "msingleinstance.h"

#include "mfilelock.h"
#include "mfolders.h"
#include "mlogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

MSingleInstance::MSingleInstance(QObject *parent)
    : QObject(parent)
{
    // Taken at once: more would wait only in the system's queue, which holds no descriptor.
    m_server.setMaxPendingConnections(MaxConnections);
    connect(&m_server, &QLocalServer::newConnection, this, &MSingleInstance::newConnection);
    m_watch.setInterval(WatchMs);
    connect(&m_watch, &QTimer::timeout, this, &MSingleInstance::watch);
}

MSingleInstance::~MSingleInstance()
{
    // The server deletes its sockets after this object's members are gone.
    for (const Connection &connection : qAsConst(m_connections))
        disconnect(connection.socket, nullptr, this, nullptr);
    m_connections.clear();
    close();
}

namespace {
// Whether the folder is one only this user can enter: a folder (not a link)
// of this user's with no rights for anyone else.
bool isPrivate(const QString &folder)
{
    struct stat status {};
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &status) == 0
           && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}
} // namespace

QString MSingleInstance::privateFolder(QString *why)
{
    // The runtime folder the framework accepts is the user's, mode 0700.
    const QString runtime = MFolders::runtimeFolder();
    if (isPrivate(runtime))
        return runtime;
    // Refused (another user's, or open to others): never a shared folder,
    // nor the root the framework's empty answer would lead to, but one of
    // the program's own, made private here whatever the umask.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString folder = cache.isEmpty() ? QString() : cache + QStringLiteral("/instance");
    if (!folder.isEmpty()) {
        MFolders::makePrivatePath(cache);
        const QByteArray encoded = QFile::encodeName(folder);
        ::mkdir(encoded.constData(), 0700);
        struct stat status {};
        if (::lstat(encoded.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid())
            ::chmod(encoded.constData(), 0700);
        if (isPrivate(folder))
            return folder;
    }
    if (why)
        *why = QCoreApplication::translate("MSingleInstance",
                                           "no folder of this user's alone can hold the instance socket (%1)")
                   .arg(folder.isEmpty() ? QStringLiteral("no cache folder") : folder);
    return QString();
}

QString MSingleInstance::serverPath(const QString &name)
{
    if (QDir::isAbsolutePath(name))
        return name;
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

namespace {
const QByteArray kEndLine("\n");
const QByteArray kReceipt("ok\n");
} // namespace

bool MSingleInstance::sendMessage(const QString &name, const QStringList &lines, int timeoutMs)
{
    return deliver(name, lines, timeoutMs, 0) != NoProgram;
}

MSingleInstance::Delivery MSingleInstance::deliver(const QString &name, const QStringList &lines, int connectMs,
                                                   int receiptMs, bool *nobodyListens)
{
    QLocalSocket socket;
    socket.connectToServer(serverPath(name), QIODevice::ReadWrite);
    const bool connected = socket.waitForConnected(connectMs);
    if (nobodyListens)
        *nobodyListens = !connected
                         && (socket.error() == QLocalSocket::ServerNotFoundError
                             || socket.error() == QLocalSocket::ConnectionRefusedError);
    if (!connected)
        return NoProgram;
    socket.write(encodeMessage(lines) + kEndLine);
    socket.waitForBytesWritten(connectMs);
    if (receiptMs <= 0)
        return Taken;
    const QDeadlineTimer deadline(receiptMs);
    QByteArray answer;
    for (;;) {
        answer += socket.readAll();
        if (answer.contains(kReceipt))
            return Taken;
        if (socket.state() != QLocalSocket::ConnectedState)
            return Dropped;
        // A busy program holds the connection and reads the lines later.
        if (deadline.hasExpired())
            return Taken;
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

QString MSingleInstance::lockPath(const QString &name)
{
    const QString path = serverPath(name);
    return path.isEmpty() ? QString() : path + QStringLiteral(".lock");
}

QString MSingleInstance::blockage(const QString &name)
{
    const QString path = serverPath(name);
    if (path.isEmpty()) {
        QString why;
        privateFolder(&why);
        return why;
    }
    const QByteArray bytes = QFile::encodeName(path);
    constexpr int longest = int(sizeof(sockaddr_un::sun_path)) - 1;
    if (bytes.size() > longest)
        return QCoreApplication::translate("MSingleInstance",
                                           "the instance socket's path %1 is longer than a socket's path may be "
                                           "(%2 bytes)")
            .arg(path)
            .arg(longest);
    struct stat status {};
    if (::lstat(bytes.constData(), &status) != 0 || S_ISSOCK(status.st_mode))
        return QString();
    QString kind;
    if (S_ISDIR(status.st_mode))
        kind = QCoreApplication::translate("MSingleInstance", "a folder");
    else if (S_ISLNK(status.st_mode))
        kind = QCoreApplication::translate("MSingleInstance", "a link");
    else if (S_ISREG(status.st_mode))
        kind = QCoreApplication::translate("MSingleInstance", "a file");
    else if (S_ISFIFO(status.st_mode))
        kind = QCoreApplication::translate("MSingleInstance", "a named pipe");
    else
        kind = QCoreApplication::translate("MSingleInstance", "a device");
    return QCoreApplication::translate("MSingleInstance", "%1 stands where the instance socket belongs: it is %2, "
                                                          "not a socket")
        .arg(path, kind);
}

namespace {
// The lock file's time is the holder's word that it is about to listen: set
// when it takes the lock and when it closes its socket, to end or to start
// again. Never creates the file.
void stampLock(const QString &path)
{
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, AT_SYMLINK_NOFOLLOW);
}

// How long ago the holder stamped the lock; 0 when that cannot be told.
qint64 lockStampAgeMs(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    const qint64 stamped = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return qMax<qint64>(0, QDateTime::currentMSecsSinceEpoch() - stamped);
}
} // namespace

MSingleInstance::Claim MSingleInstance::claim(MFileLock &lock, const QString &name, const QStringList &lines, int timeoutMs,
                                              QString *why)
{
    const QDeadlineTimer deadline(timeoutMs);
    QElapsedTimer waited;
    waited.start();
    // Without a folder of its own there is neither lock nor socket: a socket
    // in a shared place would take files from other users.
    if (serverPath(name).isEmpty()) {
        MLogger::systemError(QStringLiteral("This start runs without handing files over: %1").arg(blockage(name)));
        return Program;
    }
    bool lockable = true;
    for (;;) {
        if (lockable && lock.tryLock()) {
            stampLock(lock.path());
            return Program;
        }
        if (lockable && !lock.errorString().isEmpty()) {
            lockable = false;
            MLogger::log(QStringLiteral("Cannot make the lock %1: %2: only the socket tells whether "
                                        "another copy runs")
                             .arg(lock.path(), lock.errorString()));
        }
        // The holder can never listen there: waiting would not help.
        if (lockable) {
            const QString blocked = blockage(name);
            if (!blocked.isEmpty()) {
                if (why)
                    *why = blocked;
                return Unreachable;
            }
        }
        bool nobodyListens = false;
        const Delivery delivery = deliver(name, lines, 1000, timeoutMs, &nobodyListens);
        if (delivery == Taken)
            return HandedOver;
        // Dropped: the program was ending, so its lock is about to go.
        if (!lockable && delivery == NoProgram)
            return Program;
        if (deadline.hasExpired())
            return NoAnswer;
        // A holder listens within moments of its stamp, and one that lost its
        // socket listens again at its next watch: a holder silent past both
        // never answers, however long this start waited.
        if (lockable && nobodyListens && lockStampAgeMs(lock.path()) > timeoutMs && waited.elapsed() > 2 * WatchMs)
            return NoAnswer;
        // The holder listens within moments of taking the lock.
        QThread::msleep(20);
    }
}

bool MSingleInstance::listen(const QString &name)
{
    m_name = name;
    m_watch.start();
    // Found once: the watch checks every second, and the folder's checks
    // (and the framework's warnings about a refused runtime folder) need not
    // run again for a socket that stays where it is.
    m_path = serverPath(name);
    noteFolders();
    const QString &path = m_path;
    const bool listening = !path.isEmpty() && listenOn(path);
    // Later starts find nobody to hand their files to until it listens.
    if (!listening && !m_foreignInode) {
        MLogger::systemError(QStringLiteral("Cannot listen on %1: %2").arg(path.isEmpty() ? wantedPath(name) : path,
                                                                           listenFailure()));
        m_lostLogged = true;
    }
    return listening;
}

QString MSingleInstance::wantedPath(const QString &name)
{
    if (QDir::isAbsolutePath(name))
        return name;
    // Where the socket goes when the runtime folder is refused, made of no folder.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? name : cache + QStringLiteral("/instance/") + name;
}

QString MSingleInstance::listenFailure() const
{
    const QString blocked = blockage(m_name);
    return blocked.isEmpty() ? m_server.errorString() : blocked;
}

namespace {
bool answers(const QString &path)
{
    QLocalSocket probe;
    probe.connectToServer(path, QIODevice::WriteOnly);
    if (!probe.waitForConnected(1000))
        return false;
    probe.abort();
    return true;
}

// The user id of the process at the other end; -1 when the system does not tell.
qint64 peerUser(QLocalSocket *socket)
{
    struct ucred credentials {};
    socklen_t size = sizeof(credentials);
    const int descriptor = int(socket->socketDescriptor());
    if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof(credentials))
        return -1;
    return qint64(credentials.uid);
}

bool fileId(const QString &path, quint64 &device, quint64 &inode)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return false;
    device = quint64(status.st_dev);
    inode = quint64(status.st_ino);
    return true;
}
} // namespace

bool MSingleInstance::listenOn(const QString &path)
{
    m_device = m_inode = 0;
    bool listening = m_server.listen(path);
    if (!listening && m_server.serverError() == QAbstractSocket::AddressInUseError) {
        if (answers(path)) {
            fileId(path, m_foreignDevice, m_foreignInode);
            MLogger::log(QStringLiteral("The socket %1 belongs to a running copy: it is left alone").arg(path));
            return false;
        }
        // Left by a program that ended without removing it.
        QLocalServer::removeServer(path);
        listening = m_server.listen(path);
    }
    if (listening)
        fileId(path, m_device, m_inode);
    return listening;
}

bool MSingleInstance::holds() const
{
    // A server whose accept failed (no descriptor left) closes its socket
    // and removes its file, though it still counts as listening (and must
    // not be asked for its descriptor, which it has lost).
    if (!m_server.isListening())
        return false;
    quint64 device = 0, inode = 0;
    return fileId(m_path, device, inode) && device == m_device && inode == m_inode;
}

MSingleInstance::Folder MSingleInstance::folderAt(const QString &path)
{
    Folder folder;
    folder.path = path;
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0) {
        folder.device = quint64(status.st_dev);
        folder.inode = quint64(status.st_ino);
        folder.owner = uint(status.st_uid);
        folder.mode = uint(status.st_mode);
    }
    return folder;
}

void MSingleInstance::noteFolders()
{
    m_folders.clear();
    if (m_path.isEmpty())
        return;
    // The program's own folders under the cache folder, up to the instance
    // folder; the runtime folder alone where the socket lives there.
    const QString base = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    QString folder = QFileInfo(m_path).path();
    m_folders.append(folderAt(folder));
    while (!base.isEmpty() && folder.startsWith(base + QLatin1Char('/'))) {
        folder = QFileInfo(folder).path();
        if (folder == base)
            break;
        m_folders.append(folderAt(folder));
    }
}

bool MSingleInstance::foldersKept() const
{
    for (const Folder &noted : m_folders) {
        const Folder now = folderAt(noted.path);
        if (now == noted)
            continue;
        QStringList changes;
        if (now.device != noted.device || now.inode != noted.inode)
            changes << QStringLiteral("it is another folder now");
        if (now.owner != noted.owner)
            changes << QStringLiteral("owner %1, was %2").arg(now.owner).arg(noted.owner);
        if (now.mode != noted.mode)
            changes << QStringLiteral("mode %1, was %2").arg(now.mode & 07777, 4, 8, QLatin1Char('0')).arg(noted.mode & 07777, 4, 8, QLatin1Char('0'));
        MLogger::systemError(QStringLiteral("The folder %1 of the instance socket changed under the program (%2): "
                                            "it is not followed, and this copy hands no more files over")
                                 .arg(noted.path, changes.join(QLatin1String("; "))));
        return false;
    }
    return true;
}

void MSingleInstance::watch()
{
    if (m_name.isEmpty())
        return;
    // Never listened on again in a folder that someone else may have put there.
    if (!foldersKept()) {
        close();
        return;
    }
    if (holds())
        return;
    const QString path = m_path;
    if (path.isEmpty())
        return;
    quint64 device = 0, inode = 0;
    const bool socketFile = fileId(path, device, inode);
    // Another copy's socket, found live before, is left alone while it stays.
    if (socketFile && device == m_foreignDevice && inode == m_foreignInode)
        return;
    if (!m_lostLogged)
        MLogger::systemError(QStringLiteral("The socket %1 was lost: it is listened on again").arg(path));
    // Descriptors for the new socket and for the starts to come.
    for (int i = m_connections.size() / 2; i > 0; --i)
        dropOldest();
    if (socketFile && answers(path)) {
        m_foreignDevice = device;
        m_foreignInode = inode;
        MLogger::log(QStringLiteral("The socket %1 belongs to a running copy: it is left alone").arg(path));
        return;
    }
    m_server.close();
    const bool listening = listenOn(path);
    if (listening)
        MLogger::log(QStringLiteral("Listening again on %1").arg(path));
    else if (!m_lostLogged)
        MLogger::systemError(QStringLiteral("Cannot listen on %1: %2").arg(path, listenFailure()));
    m_lostLogged = !listening;
}

void MSingleInstance::close()
{
    // A start meanwhile waits for this process to listen again or let its lock go.
    if (m_server.isListening())
        stampLock(m_path + QStringLiteral(".lock"));
    m_name.clear();
    m_path.clear();
    m_watch.stop();
    m_server.close();
}

void MSingleInstance::newConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        // Only this user's starts may hand files over, wherever the socket
        // ended up and whatever its mode.
        const qint64 peer = peerUser(socket);
        if (peer != qint64(::geteuid())) {
            MLogger::systemError(QStringLiteral("A connection to the instance socket from %1 was refused: only "
                                                "this user's starts hand files over")
                                     .arg(peer < 0 ? QStringLiteral("an unknown user")
                                                   : QStringLiteral("user %1").arg(peer)));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_connections.size() >= MaxConnections)
            dropOldest();
        m_socket = socket;
        m_connections.append({socket, QByteArray()});
        connect(socket, &QLocalSocket::readyRead, this, &MSingleInstance::readyRead);
        // A client that goes away without writing must not leak either.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket]() { hungUp(socket); });
        // Nor one that holds its connection and never ends its message.
        QTimer::singleShot(MessageTimeoutMs, socket, [this, socket]() {
            if (indexOf(socket) < 0)
                return;
            MLogger::log(QStringLiteral("A connection to the instance socket sent no whole message within %1 s: "
                                        "it is closed")
                             .arg(MessageTimeoutMs / 1000));
            drop(socket);
        });
        if (socket->bytesAvailable() > 0)
            readyRead();
        if (indexOf(socket) >= 0 && socket->state() != QLocalSocket::ConnectedState)
            hungUp(socket);
    }
}

int MSingleInstance::indexOf(const QLocalSocket *socket) const
{
    for (int i = 0; i < m_connections.size(); ++i) {
        if (m_connections.at(i).socket == socket)
            return i;
    }
    return -1;
}

void MSingleInstance::drop(QLocalSocket *socket)
{
    const int index = indexOf(socket);
    if (index >= 0)
        m_connections.remove(index);
    if (socket == m_socket)
        m_socket = nullptr;
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void MSingleInstance::dropOldest()
{
    if (m_connections.isEmpty())
        return;
    int oldest = 0;
    for (int i = 0; i < m_connections.size(); ++i) {
        if (m_connections.at(i).received.isEmpty() && m_connections.at(i).socket->bytesAvailable() == 0) {
            oldest = i;
            break;
        }
    }
    drop(m_connections.at(oldest).socket);
}

void MSingleInstance::hungUp(QLocalSocket *socket)
{
    take(socket, true);
    const int index = indexOf(socket);
    if (index >= 0)
        m_connections.remove(index);
    if (socket == m_socket)
        m_socket = nullptr;
    socket->deleteLater();
}

void MSingleInstance::readyRead()
{
    QLocalSocket *socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket)
        socket = m_socket;
    const int index = socket ? indexOf(socket) : -1;
    if (index < 0)
        return;
    // A start sends a few short lines; anything larger is not one of ours.
    QByteArray &received = m_connections[index].received;
    received += socket->readAll();
    if (received.size() > 64 * 1024) {
        drop(socket);
        return;
    }
    take(socket, false);
}

void MSingleInstance::take(QLocalSocket *socket, bool closed)
{
    const int index = indexOf(socket);
    if (index < 0)
        return;
    QByteArray &received = m_connections[index].received;
    if (closed)
        received += socket->readAll();
    const bool ended = received == kEndLine || received.endsWith(kEndLine + kEndLine);
    if (!ended && !closed)
        return;
    const QByteArray message = received;
    m_connections.remove(index);
    if (!ended) {
        // Every start ends its message: one cut short is nobody's.
        if (!message.isEmpty())
            MLogger::log(QStringLiteral("A connection to the instance socket closed before its message was whole: "
                                        "it is ignored"));
        return;
    }
    QStringList lines;
    const bool decoded = message.size() <= 64 * 1024 && decodeMessage(message, lines);
    if (!decoded && message.size() <= 64 * 1024)
        MLogger::systemError(QStringLiteral("Message of a second start refused: a \"%\" without two hex digits"));
    // Said only once the lines are whole here, so a start never ends with its
    // file in a program that was ending; before they are acted on, which may
    // take a while (opening a document).
    if (decoded && !closed && socket->state() == QLocalSocket::ConnectedState) {
        socket->write(kReceipt);
        socket->flush();
    }
    // Nothing more is read from it: it goes once its answer is out.
    if (!closed)
        socket->disconnectFromServer();
    if (!decoded || lines.isEmpty())
        return;
    // Acted on once this handler has returned: what it does may open a
    // modal box, whose loop would otherwise see this connection go.
    QMetaObject::invokeMethod(this, [this, lines]() { emit messageReceived(lines); }, Qt::QueuedConnection);
}

QByteArray MSingleInstance::encodeMessage(const QStringList &lines)
{
    QByteArray block;
    for (const QString &line : lines) {
        if (!line.isEmpty())
            block += line.toUtf8().replace('%', "%25").replace('\r', "%0D").replace('\n', "%0A") + '\n';
    }
    return block;
}

bool MSingleInstance::decodeMessage(const QByteArray &bytes, QStringList &lines)
{
    lines.clear();
    auto hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        for (int at = line.indexOf('%'); at >= 0; at = line.indexOf('%', at + 1)) {
            if (at + 2 >= line.size() || !hex(line.at(at + 1)) || !hex(line.at(at + 2))) {
                lines.clear();
                return false;
            }
        }
        lines.append(QString::fromUtf8(QByteArray::fromPercentEncoding(line)));
    }
    return true;
}
