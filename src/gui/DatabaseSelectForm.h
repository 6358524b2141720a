#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// "Välj databas": the list of suitable databases; OK only once one is selected.
class TDatabaseSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TDatabaseSelectForm(const QStringList& descriptions, QWidget* parent = nullptr);

    // The selected line, -1 when none.
    int SelectedIndex() const;

    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* Button_Cancel;
    QPushButton* Button_OK;

private:
    void ListBox1Change();
};
