#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class UserSettings;

// "Egna och extra positioner": how many personal positions the next database update leaves room
// for. Every change is written to the settings file at once. The import list and its buttons are
// shown but never enabled: importing positions is not offered.
class TExtraCamForm : public QDialog {
    Q_OBJECT
public:
    // A Vigilnav unit keeps its positions among the database's own, so the count is shown but
    // cannot be changed for one.
    TExtraCamForm(UserSettings& settings, int personalCams, bool vigilnav, QWidget* parent = nullptr);

    QLabel* Label1;
    QSpinBox* SpinBox1;
    QLabel* Label2;
    QListWidget* ListBox1;
    QPushButton* Button_Add;
    QPushButton* Button_Remove;
    QPushButton* Button_Done;
};
