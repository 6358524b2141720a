#pragma once

#include "seams/Interaction.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Nollställ information eller ändra PIN-kod": resets counters or changes the PIN, both behind
// the device's current PIN. Each action closes the dialog; Result says which was chosen.
class TPinForm : public QDialog {
    Q_OBJECT
public:
    explicit TPinForm(const PinDialogSetup& setup, QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QPushButton* Button1;
    QLineEdit* Edit2;
    QLabel* Label3;
    QLineEdit* Edit3;
    QLabel* Label4;
    QLineEdit* Edit4;
    QPushButton* Button2;
    QLabel* Label5;
    QPushButton* Button3;
    uint16_t CurrentPin;

    PinDialogResult Result;

    void CheckPin();
    void CheckPin2();

private:
    void ResetClick();
    void ChangeClick();
};
