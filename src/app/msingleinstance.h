#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVector>

class MFileLock;
class QLocalSocket;

// Keeps a second start from running beside the first. Which start becomes the
// program is decided by a lock that one process at a time can hold (claim);
// the holder listens on the named local socket, and every other start says
// hello there, with the file it was asked to open, and ends. Lock and socket
// live in a folder of the user's alone, so another user's copy neither
// answers nor blocks it, and a connection from another user is refused. A flood of connections cannot take the socket: each has a
// few seconds to say its lines, the oldest goes when too many are open, and
// a socket that was lost (its file removed, or closed by a failed accept) is
// listened on again, unless the folder it lives in (or one above it that the
// program keeps) was replaced or changed owner or mode: such a folder is
// never followed, and files are no longer handed over.
class MSingleInstance : public QObject
{
    Q_OBJECT
public:
    enum Claim {
        Program,    // this start holds the lock: it becomes the program
        HandedOver, // the running program took the lines
        NoAnswer,   // another start holds the lock but never answered
        Unreachable // another start holds the lock, but no socket can be at the name's path
    };

    explicit MSingleInstance(QObject *parent = nullptr);
    ~MSingleInstance() override;

    // Where the socket of that name lives: the user's runtime folder, or
    // where the framework refuses that, the program's own under its cache
    // folder (see privateFolder); empty when neither is this user's alone.
    static QString serverPath(const QString &name);
    // The file whose lock makes a start the program: beside the socket.
    static QString lockPath(const QString &name);
    // The folder of socket and lock: a folder of this user's, mode 0700, so
    // that no other user can reach the socket. Empty, with the reason in why
    // when given, when none can be had.
    static QString privateFolder(QString *why = nullptr);

    // Takes the lock, or hands the lines to the program that holds it, trying
    // again until one of them works or timeoutMs have passed: the holder may
    // not listen yet. A holder that took its lock (or closed its socket) more
    // than timeoutMs ago and that nobody listens for is not waited for past
    // its next watch. When no lock can be made at all (an unwritable runtime
    // folder), a start that nobody answers becomes the program, as it would
    // without locks. A path that no socket can take (see blockage) is
    // Unreachable at once, with the reason in why when given.
    static Claim claim(MFileLock &lock, const QString &name, const QStringList &lines, int timeoutMs,
                       QString *why = nullptr);
    // Why no socket can be listened on or reached at the name's path, in
    // words that name it: something that is no socket stands there, or the
    // path is too long for a socket. Empty when neither.
    static QString blockage(const QString &name);

    // What became of lines sent to the program.
    enum Delivery {
        NoProgram, // nobody listens on the name
        Taken,     // the program took them, or holds the connection without answering yet
        Dropped    // the connection closed before the program took them (it was ending)
    };

    // Sends the lines without waiting for the program to take them: true
    // when a program listens.
    static bool sendMessage(const QString &name, const QStringList &lines, int timeoutMs = 30000);
    // Sends the lines and waits up to receiptMs for the program to say it took
    // them; nobodyListens, when given, tells a path with no socket or one
    // nobody listens on from a program too busy to take the connection.
    static Delivery deliver(const QString &name, const QStringList &lines, int connectMs, int receiptMs,
                            bool *nobodyListens = nullptr);
    // A message as it goes over the socket: each line in UTF-8 ended by a
    // newline, with "%", carriage return and newline written as "%25", "%0D"
    // and "%0A", so that no line (a file name may hold a newline) can become
    // two; an empty line ends the message (empty lines carry nothing). The
    // program answers a whole message with "ok" and a newline once it has
    // taken it. Decoding refuses the whole message for a "%" not followed by
    // two hex digits.
    static QByteArray encodeMessage(const QStringList &lines);
    static bool decodeMessage(const QByteArray &bytes, QStringList &lines);
    // Listens on the name. A socket already there is taken over only when
    // nobody answers on it: a running program's socket is never removed.
    // From then on until close, a socket that is gone is listened on again.
    bool listen(const QString &name);
    void close();

    // How long a connection may take to send a whole message, and how many
    // may be open at once.
    static constexpr int MessageTimeoutMs = 5000;
    static constexpr int MaxConnections = 32;
    // How often the socket is checked.
    static constexpr int WatchMs = 1000;

    // The connections open now.
    int connectionCount() const { return m_connections.size(); }

signals:
    // The lines a start sent, once they are whole (ended by their end line;
    // a connection that hangs up before it, sends nothing or garbage hands
    // nothing on): the connection has been answered and closed, and this
    // comes from the event loop afterwards, so that whatever it does (a
    // modal box) runs outside the socket's handlers.
    void messageReceived(const QStringList &lines);

private slots:
    void newConnection();
    void readyRead();

private:
    // The path the socket would have had where no folder can hold it, to name in the log.
    static QString wantedPath(const QString &name);

    struct Connection
    {
        QLocalSocket *socket = nullptr;
        QByteArray received;
    };

    // Hands a message on once it is whole, at its end line; one the start
    // hung up before ending is dropped.
    void take(QLocalSocket *socket, bool closed);
    void hungUp(QLocalSocket *socket);
    int indexOf(const QLocalSocket *socket) const;
    // Forgets the connection and closes it, without a word to its start.
    void drop(QLocalSocket *socket);
    // Makes room for one more: the oldest connection that sent nothing yet,
    // else the oldest.
    void dropOldest();
    bool listenOn(const QString &path);
    // Why listening failed, in words for the log.
    QString listenFailure() const;
    // Whether the socket file on disk is still the one listened on.
    bool holds() const;
    // Notes the socket's folder and those above it the program keeps.
    void noteFolders();
    // Whether they are still the folders noted, with the same owner and
    // mode; logs what changed otherwise.
    bool foldersKept() const;
    void watch();

    QLocalServer m_server;
    QLocalSocket *m_socket = nullptr;
    QVector<Connection> m_connections; // the oldest first
    QString m_name;                    // listened on until close
    QString m_path;                    // where the name's socket is, found at listen
    QTimer m_watch;
    // The socket file made by listening, known by its inode.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    // Another copy's live socket found at the name, left alone while it stays.
    quint64 m_foreignDevice = 0;
    quint64 m_foreignInode = 0;
    bool m_lostLogged = false;
    // The folders the socket relies on, as found when it was first listened on.
    struct Folder
    {
        QString path;
        quint64 device = 0;
        quint64 inode = 0;
        uint owner = 0;
        uint mode = 0;
        bool operator==(const Folder &other) const
        {
            return path == other.path && device == other.device && inode == other.inode && owner == other.owner
                   && mode == other.mode;
        }
    };
    static Folder folderAt(const QString &path);
    QVector<Folder> m_folders;
};
