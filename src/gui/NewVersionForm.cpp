/*
 * The dialog offering a newer program version. The constructor lays out the window, and
 * ShowAndWait runs a local event loop until the dialog finishes. Button1Click hands the download
 * to the sink's HandBack with its own copies of the download and the shared counters. A timer
 * reads those counters onto the bar every ProgressPollMs until the end action closes the window.
 * Terminate stays true unless "Fortsätt ändå" was pressed.
 */
#include "NewVersionForm.h"

#include "ValueProgressBar.h"

#include "seams/ReportSink.h"

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>

namespace {

// The bar is refreshed from the shared counters on a timer, so the downloading thread never
// touches widgets.
constexpr int ProgressPollMs = 100;

} // namespace

TNewVersionForm::TNewVersionForm(bool required, NewVersionDownload download, ReportSink& sink, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Label1(new QLabel(QStringLiteral("En ny programversion finns tillgänglig"), this))
    , Button1(new QPushButton(QStringLiteral("Ladda hem ny version"), this))
    , Button2(new QPushButton(QStringLiteral("Fortsätt ändå"), this))
    , Button3(new QPushButton(QStringLiteral("Avsluta"), this))
    , ProgressBar1(new TValueProgressBar(this))
    , Download(std::move(download))
    , Sink(sink)
{
    setWindowTitle(QStringLiteral("Ny version tillgänglig"));
    setFixedSize(278, 195);
    Label1->setGeometry(8, 12, 262, 24);
    Label1->setAlignment(Qt::AlignCenter);
    Button1->setGeometry(40, 44, 198, 30);
    Button2->setGeometry(40, 80, 198, 30);
    Button3->setGeometry(40, 116, 198, 30);
    ProgressBar1->setGeometry(8, 160, 262, 20);
    ProgressBar1->SetValue(0);
    Button2->setEnabled(!required);
    connect(Button1, &QPushButton::clicked, this, &TNewVersionForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TNewVersionForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TNewVersionForm::Button3Click);
    connect(&ProgressPoll, &QTimer::timeout, this, &TNewVersionForm::ShowReceived);
    Button1->setDefault(true);
    Button1->setFocus();
}

void TNewVersionForm::ShowAndWait()
{
    QEventLoop waiting;
    // QDialog::finished ends the local loop, so the call returns once the dialog has closed in any
    // way.
    connect(this, &QDialog::finished, &waiting, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    Button1->setFocus();
    waiting.exec();
}

void TNewVersionForm::Button1Click()
{
    // One download at a time; the window closes when it is over.
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    // With no download given, the window just closes and Terminate stays true.
    if (!Download) {
        close();
        return;
    }
    Downloading = true;
    ProgressPoll.start(ProgressPollMs);
    // The work holds its own copies: it may outlive this window by the moment the end is posted.
    Sink.HandBack(
        this,
        [download = Download, received = Progress] {
            // The callback only stores into the atomics; ShowReceived reads them on the
            // user-interface thread.
            download([received](qint64 done, qint64 total) {
                received->Done = done;
                received->Total = total;
            });
        },
        [this] {
            Downloading = false;
            ProgressPoll.stop();
            // One last read, so the bar shows the final counts before the window goes.
            ShowReceived();
            close();
        });
}

void TNewVersionForm::ShowReceived()
{
    ProgressBar1->SetMax(static_cast<double>(Progress->Total.load()));
    ProgressBar1->SetValue(static_cast<double>(Progress->Done.load()));
}

void TNewVersionForm::reject()
{
    // While Downloading is set, a reject (such as Escape) does nothing.
    if (!Downloading)
        QDialog::reject();
}

void TNewVersionForm::Button2Click()
{
    // The only place Terminate is set to false.
    Terminate = false;
    close();
}

void TNewVersionForm::Button3Click()
{
    close();
}
