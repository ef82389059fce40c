#pragma once

#include <QObject>
#include <QUrl>

class QProcess;

// Hands the addresses the program opens (web pages, the help file) to the
// desktop's opener, and watches it: an opener that cannot be started, or
// that ends in failure because no program takes the address, is told in
// words with what it said, instead of only on the standard error. While it
// lives it is the opener of the schemes it was made for.
class MUrlOpener : public QObject
{
    Q_OBJECT
public:
    explicit MUrlOpener(const QStringList &schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                                      QStringLiteral("file")},
                        QObject *parent = nullptr);
    ~MUrlOpener() override;

public slots:
    void open(const QUrl &url);

private:
    // Tells the failure once the handler that learnt it has returned.
    void later(const QUrl &url, const QString &said);
    void tell(const QUrl &url, const QString &said);

    QStringList m_schemes;
};
