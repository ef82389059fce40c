/*
 * Sends one GET or POST and hands the reply's bytes to a caller's buffer, refusing any address
 * that is not https or plain http to the local machine. Parameters gathered by addParameter are
 * encoded by query into the address for GET, or into the body otherwise. send starts the request
 * and onFinished reports it. Every outcome, whether refused, failed or done, is signalled on a
 * later event-loop turn, after which the object deletes itself, so it lives on the heap and is not
 * touched after its signal.
 */
#include "mhttprequest.h"

#include "mlogger.h"
#include "msettings.h"

#include <QHostAddress>

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

// result may be null: the reply's bytes are then kept nowhere, and finished carries null.
MHttpRequest::MHttpRequest(const QString &url, QByteArray *result, QObject *parent)
    : QObject(parent)
    , m_baseUrl(url)
    , m_result(result)
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &MHttpRequest::onFinished);
}

MHttpRequest::~MHttpRequest() = default;

QString MHttpRequest::siteRoot()
{
    QString root = MSettings::instance()->serverUrl().trimmed();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

QString MHttpRequest::serverUrl(const QString &path)
{
    QString relative = path;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return siteRoot() + relative;
}

void MHttpRequest::addParameter(const QString &name, const QString &value)
{
    // Names are lowercased, so "Key" and "key" are one parameter.
    m_parameters.insert(name.toLower(), value);
}

QString MHttpRequest::query() const
{
    QString text;
    for (auto it = m_parameters.constBegin(); it != m_parameters.constEnd(); ++it) {
        if (!text.isEmpty())
            text += QLatin1Char('&');
        // Only the unreserved characters stay as they are; "&" and "=" in a
        // value would otherwise split it.
        text += it.key() + QLatin1Char('=') + QString::fromLatin1(it.value().toUtf8().toPercentEncoding());
    }
    return text;
}

QString MHttpRequest::url() const
{
    // A Post carries its parameters in the body, so its address stays bare.
    if (m_parameters.isEmpty() || method == Post)
        return m_baseUrl;
    return m_baseUrl + QLatin1Char('?') + query();
}

bool MHttpRequest::isAllowedAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    const QString host = url.host().toLower();
    return scheme == QLatin1String("http")
           && (host == QLatin1String("localhost") || QHostAddress(host).isLoopback());
}

void MHttpRequest::send()
{
    const QUrl address(url(), QUrl::TolerantMode);
    if (!isAllowedAddress(address)) {
        const QString reason =
            QStringLiteral("Request refused: %1 is not an https address").arg(address.toString(QUrl::RemoveQuery));
        MLogger::systemError(reason);
        // Reported on the next turn, as onFinished does, so that connections the caller makes
        // after send still receive it; the object then deletes itself.
        QTimer::singleShot(0, this, [this, reason]() {
            emit error(reason);
            deleteLater();
        });
        return;
    }
    QNetworkRequest request(address);
    request.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    if (method == Post) {
        request.setRawHeader("User-Agent", "User Agent");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    }
    // Any method other than Get posts the encoded query as its body.
    if (method != Get)
        m_manager.post(request, query().toUtf8());
    else
        m_manager.get(request);
}

void MHttpRequest::onFinished(QNetworkReply *reply)
{
    QString failure;
    if (!reply) {
        failure = QStringLiteral("Invalid network reply");
    } else if (reply->error() != QNetworkReply::NoError) {
        failure = QStringLiteral("Network reply error : %1").arg(reply->errorString());
    } else if (m_result) {
        *m_result = reply->readAll();
    }
    // Deleted later, since the manager's finished handler is still running on it.
    if (reply)
        reply->deleteLater();
    // Told once the network's handler has returned: a listener may open a
    // modal box, whose loop must not run inside it while the request goes.
    QTimer::singleShot(0, this, [this, failure]() {
        // Its owner may go while a listener's box is open.
        const QPointer<MHttpRequest> self(this);
        if (failure.isEmpty())
            emit finished(m_result);
        else
            emit error(failure);
        // A listener may already have deleted the request; it is then not deleted again.
        if (self)
            deleteLater();
    });
}
