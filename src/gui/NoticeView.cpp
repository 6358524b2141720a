#include "NoticeView.h"

#include "MapView.h"

#include <QDesktopServices>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

// Named, not unnamed: the page class the header declares holds one of these.
namespace noticepage {

bool IsWeb(const QUrl& url)
{
    return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

bool SameOrigin(const QUrl& a, const QUrl& b)
{
    const auto port = [](const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

// Lets a request through only to the notice's own origin, or for bytes the page carries itself.
class OwnOriginOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    QUrl Origin;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        info.block(url.scheme() != QLatin1String("data") && !SameOrigin(url, Origin));
    }
};

// The page a link meant for a new window would open in: it hands the link on instead.
class LinkCatcher : public QWebEnginePage {
public:
    LinkCatcher(std::function<void(const QUrl&)> open, QObject* parent)
        : QWebEnginePage(parent)
        , Open(std::move(open))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (IsWeb(url) && Open)
            Open(url);
        deleteLater();
        return false;
    }

private:
    std::function<void(const QUrl&)> Open;
};

} // namespace noticepage

class TNoticePage : public QWebEnginePage {
public:
    explicit TNoticePage(TNoticeView& view)
        : QWebEnginePage(&view)
        , View(view)
        , Requests(new noticepage::OwnOriginOnly(this))
    {
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        setUrlRequestInterceptor(Requests);
        AcceptTrustedCertificatesOnly(this);
    }

    void Show(const QByteArray& content, const QUrl& address)
    {
        Address = address;
        Requests->Origin = address;
        AwaitingContent = true;
        setContent(content, QStringLiteral("text/html"), address);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // The content handed in arrives as a load of its own bytes, once.
        if (AwaitingContent && isMainFrame && (url.scheme() == QLatin1String("data") || url == Address)) {
            AwaitingContent = false;
            return true;
        }
        if (url.adjusted(QUrl::RemoveFragment) == Address.adjusted(QUrl::RemoveFragment))
            return true;
        if (isMainFrame && type == NavigationTypeLinkClicked && noticepage::IsWeb(url) && View.OpenLink)
            View.OpenLink(url);
        return false;
    }

    QWebEnginePage* createWindow(WebWindowType) override { return new noticepage::LinkCatcher(View.OpenLink, this); }

private:
    TNoticeView& View;
    // A child of the page: it outlives everything the page does while it is torn down.
    noticepage::OwnOriginOnly* Requests;
    QUrl Address;
    bool AwaitingContent = false;
};

TNoticeView::TNoticeView(QWidget* parent)
    : QWebEngineView(parent)
    , OpenLink([](const QUrl& url) { QDesktopServices::openUrl(url); })
    , Page(new TNoticePage(*this))
{
    setPage(Page);
}

void TNoticeView::ShowPage(const QByteArray& content, const QUrl& address)
{
    Page->Show(content, address);
}
