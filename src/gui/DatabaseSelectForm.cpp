/*
 * A fixed-size dialog that lists database descriptions and enables OK only while a line is
 * selected; after exec, the caller reads SelectedIndex.
 */
#include "DatabaseSelectForm.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TDatabaseSelectForm::TDatabaseSelectForm(const QStringList& descriptions, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Label1(new QLabel(QStringLiteral("Välj önskad databas"), this))
    , ListBox1(new QListWidget(this))
    , Button_Cancel(new QPushButton(QStringLiteral("Avbryt"), this))
    , Button_OK(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Välj databas"));
    setFixedSize(431, 173);
    Label1->setGeometry(16, 16, 401, 17);
    ListBox1->setGeometry(16, 48, 401, 73);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->addItems(descriptions);
    // Nothing is preselected, so OK starts disabled and a choice has to be made.
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
    Button_Cancel->setGeometry(248, 136, 80, 22);
    Button_OK->setGeometry(336, 136, 80, 22);
    Button_OK->setEnabled(false);
    Button_OK->setAutoDefault(false);
    Button_Cancel->setAutoDefault(false);

    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TDatabaseSelectForm::ListBox1Change);
    // A click also re-checks the selection, in addition to selection changes.
    connect(ListBox1, &QListWidget::itemClicked, this, &TDatabaseSelectForm::ListBox1Change);
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the selection, not the current row, since a current row can exist with nothing selected.
int TDatabaseSelectForm::SelectedIndex() const
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    return selected.isEmpty() ? -1 : ListBox1->row(selected.first());
}

void TDatabaseSelectForm::ListBox1Change()
{
    Button_OK->setEnabled(SelectedIndex() >= 0);
}
