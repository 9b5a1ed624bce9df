// The update check: once per start, a worker thread fetches the maker's
// version feed over HTTP and, when it names another version, hands the notice
// to the dialog through a queued signal. Every failure is silent.
#pragma once

#include <chrono>
#include <stop_token>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

namespace tamsel {

// http://SITE_HOST:80/product_versions.xml, unless a test has pointed the
// check elsewhere (there is no run-time setting for users).
QUrl FeedUrl();
void SetFeedUrlForTests(const QUrl& url);

inline constexpr std::chrono::milliseconds kFeedTimeout{15000};

// One GET of the feed: the first kFeedBufferBytes bytes of the body, whatever
// the status; empty when the exchange failed, timed out or was stopped. Runs
// its own event loop, so it is called on a worker thread.
QByteArray FetchVersionFeed(const QUrl& url, std::stop_token stop,
                            std::chrono::milliseconds timeout = kFeedTimeout);

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit UpdateCheck(QUrl url) : m_url(std::move(url)) {}

    // The worker thread's procedure.
    void UpdateCheckThread(std::stop_token stop);

signals:
    void noticeReady(const QString& notice);

private:
    QUrl m_url;
};

} // namespace tamsel
