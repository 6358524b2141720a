#pragma once

#include "seams/Interaction.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <memory>

class QLabel;
class QPushButton;
class ReportSink;
class TValueProgressBar;

// "Ny version tillgänglig": offers the newer program found at start. "Ladda hem ny version"
// downloads it (progress on the window's own bar) and ends the program, "Fortsätt ändå" goes on
// with this one (disabled when an update is required), "Avsluta" ends the program.
class TNewVersionForm : public QDialog {
    Q_OBJECT
public:
    // The download runs on the thread of the start-up checks, handed back through sink, so this
    // window keeps drawing and a close of the program can cut the download short.
    TNewVersionForm(bool required, NewVersionDownload download, ReportSink& sink, QWidget* parent = nullptr);

    // Whether the program ends when the window closes.
    bool Terminate = true;

    QLabel* Label1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    TValueProgressBar* ProgressBar1;

    // Shows the window in front without blocking the main window and returns once it is hidden,
    // keeping the program's events served meanwhile.
    void ShowAndWait();

    // Not while the download runs: the window closes once it has ended (a close of the program
    // cancels it).
    void reject() override;

private:
    // What the download has received so far, written by the thread that downloads.
    struct Received {
        std::atomic<qint64> Done{0};
        std::atomic<qint64> Total{0};
    };

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ShowReceived();

    NewVersionDownload Download;
    ReportSink& Sink;
    bool Downloading = false;
    std::shared_ptr<Received> Progress = std::make_shared<Received>();
    QTimer ProgressPoll;
};
