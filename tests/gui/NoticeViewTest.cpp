#include "NewsForm.h"
#include "NoticeView.h"
#include "VendorFixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>

class NoticeViewTest : public QObject {
    Q_OBJECT

private slots:
    void aWebNoticeShowsItselfAndNothingMore();
};

// A web notice from the vendor's server (its certificate signed by the installation's own
// authority): its pictures load, its script does not run, another origin is never asked (here a
// second name of the same loopback server, whose certificate the view would accept), and a link
// opens in the desktop's browser while the window stays on the notice.
void NoticeViewTest::aWebNoticeShowsItselfAndNothingMore()
{
    VendorFixture vendor;
    vendor.Serve(QStringLiteral("bild.png"), QByteArray("\x89PNG\r\n", 6));
    vendor.Serve(QStringLiteral("spion.png"), QByteArray("\x89PNG\r\n", 6));
    const QString address = vendor.Url(QStringLiteral("nyheter.htm"));
    const QString elsewhere = vendor.Url(QStringLiteral("spion.png")).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    const QByteArray page = QStringLiteral("<html><head><title>Nyheter</title><script>document.title = 'skript';</script></head>"
                                           "<body><img src=\"bild.png\"><img src=\"%1\">"
                                           "<a id=\"mer\" href=\"https://example.invalid/mer.htm\">Mer</a></body></html>")
                                .arg(elsewhere)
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
    QCOMPARE(vendor.CallsTo(QStringLiteral("/spion.png")).size(), 0);

    // The program's own script world still runs where the page's does not: it follows the link.
    form.WebBrowserMac1->page()->runJavaScript(QStringLiteral("document.getElementById('mer').click();"),
                                               QWebEngineScript::ApplicationWorld);
    QTRY_COMPARE_WITH_TIMEOUT(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/mer.htm"))}, 20000);
    QCOMPARE(form.WebBrowserMac1->title(), QStringLiteral("Nyheter"));
    QVERIFY(form.WebBrowserMac1->url().host() != QStringLiteral("example.invalid"));
    QCOMPARE(vendor.CallsTo(QStringLiteral("/spion.png")).size(), 0);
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
