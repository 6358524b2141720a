#pragma once

#include <QDialog>
#include <QStringList>
#include <QUrl>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

// "Välj firmware": the firmware files that suit the device; OK only once one is selected. The
// information button opens the vendor's page about the firmware versions in the desktop's browser.
class TFirmwareSelectForm : public QDialog {
    Q_OBJECT
public:
    TFirmwareSelectForm(const QStringList& descriptions, const QUrl& informationPage, QWidget* parent = nullptr);

    // The selected line, -1 when none.
    int SelectedIndex() const;

    // How the page is handed to the desktop, set by whoever shows the form.
    std::function<void(const QUrl&)> OpenPage;

    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* Button1;
    QPushButton* Button_Cancel;
    QPushButton* Button_OK;

private:
    void ListBox1Change();
    void Button1Click();

    QUrl InformationPage;
};
