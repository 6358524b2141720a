/*
 * Shows a fixed-size firmware chooser: descriptions fill a single-selection list that opens with
 * no line selected, "OK" is enabled exactly while a line is selected, and the information button
 * hands InformationPage to OpenPage. After exec returns Accepted the caller reads SelectedIndex,
 * which is the row number and so the index into descriptions.
 */
#include "FirmwareSelectForm.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TFirmwareSelectForm::TFirmwareSelectForm(const QStringList& descriptions, const QUrl& informationPage, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Label1(new QLabel(QStringLiteral("Välj önskad firmware"), this))
    , ListBox1(new QListWidget(this))
    , Button1(new QPushButton(QStringLiteral("Information om olika firmware versioner"), this))
    , Button_Cancel(new QPushButton(QStringLiteral("Avbryt"), this))
    , Button_OK(new QPushButton(QStringLiteral("OK"), this))
    , InformationPage(informationPage)
{
    setWindowTitle(QStringLiteral("Välj firmware"));
    setFixedSize(460, 177);
    Label1->setGeometry(16, 12, 428, 17);
    ListBox1->setGeometry(16, 36, 428, 89);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->addItems(descriptions);
    // Adding items can leave a current row; clearing both the current row and the selection makes
    // the owner pick a line before OK can be pressed.
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
    Button1->setGeometry(16, 140, 260, 24);
    Button_Cancel->setGeometry(284, 140, 76, 24);
    Button_OK->setGeometry(368, 140, 76, 24);
    Button_OK->setEnabled(false);
    for (QPushButton* button : {Button1, Button_Cancel, Button_OK})
        button->setAutoDefault(false);
    Button_Cancel->setFocus();

    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TFirmwareSelectForm::ListBox1Change);
    // A click on a line that is already selected changes no selection, so the click also re-checks
    // the OK button.
    connect(ListBox1, &QListWidget::itemClicked, this, &TFirmwareSelectForm::ListBox1Change);
    connect(Button1, &QPushButton::clicked, this, &TFirmwareSelectForm::Button1Click);
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TFirmwareSelectForm::SelectedIndex() const
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    // Single selection means at most one selected item; its row is the answer.
    return selected.isEmpty() ? -1 : ListBox1->row(selected.first());
}

void TFirmwareSelectForm::ListBox1Change()
{
    Button_OK->setEnabled(SelectedIndex() >= 0);
}

void TFirmwareSelectForm::Button1Click()
{
    // Without OpenPage set by the caller the information button does nothing.
    if (OpenPage)
        OpenPage(InformationPage);
}
