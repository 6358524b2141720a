/*
 * Shows one server notice in a dialog with no layout manager: a read-only, wrapping text box for
 * text notices and a notice view for web notices share the page area above a footer that holds the
 * checkbox and OK. The constructor trusts the given certificate authority before any page can
 * load. ShowNotice then fills one of the two views and shows only that one. resizeEvent places all
 * four widgets by hand on every size change.
 */
#include "NewsForm.h"

#include "MapView.h"
#include "NoticeView.h"

#include "common/Windows1252.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QUrl>

namespace {
// Height of the strip under the page area; the checkbox and OK are both positioned inside it.
constexpr int FooterHeight = 40;
}

TNewsForm::TNewsForm(const QString& caFile, QWidget* parent)
    : QDialog(parent)
    , Memo1(new QPlainTextEdit(this))
    , WebBrowserMac1(new TNoticeView(this))
    , CheckBox1(new QCheckBox(QStringLiteral("Visa inte detta meddelande igen"), this))
    , OK(new QPushButton(QStringLiteral("OK"), this))
{
    // Done in the constructor, before any notice is shown, so web notices are checked against the
    // installation's authority as the map views are.
    TMapView::TrustAuthority(caFile);
    setWindowTitle(QStringLiteral("Information från Solvarp AB"));
    resize(640, 480);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    OK->setDefault(true);
}

void TNewsForm::resizeEvent(QResizeEvent* event)
{
    const QSize area = event->size();
    const QRect page(0, 0, area.width(), area.height() - FooterHeight);
    Memo1->setGeometry(page.adjusted(8, 8, -8, 0));
    WebBrowserMac1->setGeometry(page);
    CheckBox1->setGeometry(8, area.height() - FooterHeight + 8, area.width() - 112, 24);
    OK->setGeometry(area.width() - 96, area.height() - FooterHeight + 6, 88, 28);
    QDialog::resizeEvent(event);
}

void TNewsForm::ShowNotice(const ServerNotice& notice)
{
    // Cleared for each notice, so a tick given for one notice never carries over to the next.
    CheckBox1->setChecked(false);
    Memo1->setVisible(notice.IsText);
    WebBrowserMac1->setVisible(!notice.IsText);
    if (notice.IsText) {
        // Text notices are decoded from Windows-1252 before display.
        Memo1->setPlainText(FromWindows1252(notice.Content));
    } else {
        // The page was fetched over the program's own trusted connection; its address stays the
        // base for what it links to.
        WebBrowserMac1->ShowPage(notice.Content, QUrl(notice.Address));
    }
    OK->setFocus();
}
