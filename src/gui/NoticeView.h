#pragma once

#include <QUrl>
#include <QWebEngineView>

#include <functional>

class TNoticePage;

// A server notice's web page, with nothing a page could do beyond showing itself: no script runs,
// nothing is loaded from an origin other than the notice's own (no service of this computer or its
// network is reached through it), and the view stays on the notice: a link followed opens in the
// desktop's browser. Pages are trusted as the map views trust them (the installation's authority
// included).
class TNoticeView : public QWebEngineView {
    Q_OBJECT
public:
    explicit TNoticeView(QWidget* parent = nullptr);

    // Shows content as the page at address; what it refers to is resolved against address.
    void ShowPage(const QByteArray& content, const QUrl& address);

    // Opens a followed link; the desktop's browser unless set otherwise.
    std::function<void(const QUrl&)> OpenLink;

private:
    TNoticePage* Page;
};
