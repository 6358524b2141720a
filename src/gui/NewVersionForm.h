#pragma once

#include "seams/Interaction.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TValueProgressBar;

// "Ny version tillgänglig": offers the newer program found at start. "Ladda hem ny version"
// downloads it (progress on the window's own bar) and ends the program, "Fortsätt ändå" goes on
// with this one (disabled when an update is required), "Avsluta" ends the program.
class TNewVersionForm : public QDialog {
    Q_OBJECT
public:
    TNewVersionForm(bool required, NewVersionDownload download, QWidget* parent = nullptr);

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

private:
    void Button1Click();
    void Button2Click();
    void Button3Click();

    NewVersionDownload Download;
};
