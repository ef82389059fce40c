#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// The system description, made once the window has been quiet a while: the
// two contexts it makes cost a software driver a good part of a frame each,
// which the window must not wait for in the middle of its work. It is made
// on the window's thread: a software driver asked for contexts on another
// thread while this one draws can crash.
class MSystemConfigDump : public QObject
{
    Q_OBJECT
public:
    // Quiet means two looks in a row that found the window not busy and
    // nothing stirred since the first.
    static constexpr int lookIntervalMs = 250;

    explicit MSystemConfigDump(QObject *parent = nullptr);
    ~MSystemConfigDump() override;

    // Whether the window is busy (a document loading, the pen held): the
    // description waits while it is.
    void setBusy(std::function<bool()> busy) { m_busy = std::move(busy); }
    // Something was drawn or done: the quiet moment starts again.
    void stir() { m_stirred = true; }
    // From now on the description is made at the first quiet moment.
    void start();
    // Makes and logs it now unless it was logged, also when never started.
    void finish();
    bool isLogged() const { return m_logged; }

signals:
    void logged();

private:
    void look();

    std::function<bool()> m_busy;
    QTimer m_watch;
    bool m_stirred = false;
    bool m_logged = false;
};
