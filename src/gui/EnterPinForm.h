#pragma once

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

// "Ange pinkod": asks for the device's PIN where a flow needs it. The caller sets pin before
// showing it and afterwards treats the PIN as verified exactly when "OK" is enabled.
class TEnterPinForm : public QDialog {
    Q_OBJECT
public:
    explicit TEnterPinForm(QWidget* parent = nullptr);

    int32_t pin = 0;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;

    bool Verified() const;

private:
    void Edit1ChangeTracking();
    void Edit1Change();
};
