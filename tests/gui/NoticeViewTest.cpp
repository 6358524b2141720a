#include "NewsForm.h"
#include "NoticeView.h"
#include "VendorFixture.h"

#include <httplib.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <atomic>
#include <thread>

namespace {

// Another service on this computer, over plain http: what a page must not reach.
class LocalService {
public:
    LocalService()
    {
        server.Get(".*", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.set_content("x", "image/png");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~LocalService()
    {
        server.stop();
        thread.join();
    }
    QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(QLatin1String(path)); }

    std::atomic<int> requests{0};

private:
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

} // namespace

class NoticeViewTest : public QObject {
    Q_OBJECT

private slots:
    void aWebNoticeShowsItselfAndNothingMore();
};

// A web notice from the vendor's server (its certificate signed by the installation's own
// authority): its pictures load, its script does not run, a service elsewhere is never asked, and
// a link opens in the desktop's browser while the window stays on the notice.
void NoticeViewTest::aWebNoticeShowsItselfAndNothingMore()
{
    VendorFixture vendor;
    vendor.Serve(QStringLiteral("bild.png"), QByteArray("\x89PNG\r\n", 6));
    LocalService local;
    const QString address = vendor.Url(QStringLiteral("nyheter.htm"));
    const QByteArray page = QStringLiteral("<html><head><title>Nyheter</title><script>document.title = 'skript';</script></head>"
                                           "<body><img src=\"bild.png\"><img src=\"%1\">"
                                           "<a id=\"mer\" href=\"https://example.invalid/mer.htm\">Mer</a></body></html>")
                                .arg(local.Url("spion.png"))
                                .toUtf8();

    TNewsForm form(vendor.Server().CaFile());
    QList<QUrl> opened;
    form.WebBrowserMac1->OpenLink = [&opened](const QUrl& url) { opened << url; };
    form.show();
    QSignalSpy loaded(form.WebBrowserMac1, &QWebEngineView::loadFinished);
    form.ShowNotice({QStringLiteral("nyheter.htm"), address, false, page});
    QVERIFY(loaded.wait(30000));
    QVERIFY(loaded.first().first().toBool());

    QTRY_COMPARE_WITH_TIMEOUT(vendor.CallsTo(QStringLiteral("/bild.png")).size(), 1, 20000);
    QCOMPARE(form.WebBrowserMac1->title(), QStringLiteral("Nyheter"));
    QCOMPARE(local.requests.load(), 0);

    // The program's own script world still runs where the page's does not: it follows the link.
    form.WebBrowserMac1->page()->runJavaScript(QStringLiteral("document.getElementById('mer').click();"),
                                               QWebEngineScript::ApplicationWorld);
    QTRY_COMPARE_WITH_TIMEOUT(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/mer.htm"))}, 20000);
    QCOMPARE(form.WebBrowserMac1->title(), QStringLiteral("Nyheter"));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(local.requests.load(), 0);
}

int main(int argc, char** argv)
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    NoticeViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NoticeViewTest.moc"
