#pragma once

#include "seams/Interaction.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class TNoticeView;

// "Information från Solvarp AB": one server notice at a time, a text notice in the text box and
// a web notice in the browser, with the choice not to see it again.
class TNewsForm : public QDialog {
    Q_OBJECT
public:
    // caFile: the installation's certificate authority, trusted for web notices as for the maps.
    explicit TNewsForm(const QString& caFile, QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    TNoticeView* WebBrowserMac1;
    QCheckBox* CheckBox1;
    QPushButton* OK;

    // Puts the notice into the text box or the browser and shows the one that holds it.
    void ShowNotice(const ServerNotice& notice);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
