/*
 * Lays out the positions dialog as stacked rows: a spin box for how many personal positions to
 * reserve, an import list with its buttons that stays disabled, and a "Klar" button. The spin box
 * starts at personalCams and hands each later change straight to settings through SetPersonalCams,
 * so closing the dialog has nothing left to save. For a Vigilnav unit the spin box and its label
 * are disabled.
 */
#include "ExtraCamForm.h"

#include "app/UserSettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TExtraCamForm::TExtraCamForm(UserSettings& settings, int personalCams, bool vigilnav, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Egna och extra positioner"));
    auto* layout = new QVBoxLayout(this);

    auto* reserveRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Antal egna positioner att reservera minne för, som du kan spara med knappen på enheten"), this);
    Label1->setWordWrap(true);
    SpinBox1 = new QSpinBox(this);
    // QSpinBox clamps a start value outside this range, so a personalCams of 60000 shows as 50000.
    SpinBox1->setRange(0, 50000);
    SpinBox1->setValue(personalCams);
    reserveRow->addWidget(Label1, 1);
    reserveRow->addWidget(SpinBox1);
    layout->addLayout(reserveRow);

    Label2 = new QLabel(QStringLiteral("Importlista med positioner att importera vid databas uppdatering"), this);
    ListBox1 = new QListWidget(this);
    Button_Add = new QPushButton(QStringLiteral("Lägg till..."), this);
    Button_Remove = new QPushButton(QStringLiteral("Ta bort"), this);
    layout->addWidget(Label2);
    auto* importRow = new QHBoxLayout;
    importRow->addWidget(ListBox1, 1);
    auto* importButtons = new QVBoxLayout;
    importButtons->addWidget(Button_Add);
    importButtons->addWidget(Button_Remove);
    importButtons->addStretch();
    importRow->addLayout(importButtons);
    layout->addLayout(importRow);
    // Disabled once here and never enabled anywhere in the dialog.
    for (QWidget* unused : std::initializer_list<QWidget*>{Label2, ListBox1, Button_Add, Button_Remove})
        unused->setEnabled(false);

    auto* doneRow = new QHBoxLayout;
    Button_Done = new QPushButton(QStringLiteral("Klar"), this);
    // Default button, so Return anywhere in the dialog accepts it.
    Button_Done->setDefault(true);
    doneRow->addStretch();
    doneRow->addWidget(Button_Done);
    layout->addLayout(doneRow);

    Label1->setEnabled(!vigilnav);
    SpinBox1->setEnabled(!vigilnav);
    // Connected after setValue, so filling in the start value writes nothing; only changes the
    // owner makes reach settings. The lambda holds a pointer to settings, which therefore must
    // outlive the dialog.
    connect(SpinBox1, &QSpinBox::valueChanged, this, [file = &settings](int value) { file->SetPersonalCams(value); });
    connect(Button_Done, &QPushButton::clicked, this, &QDialog::accept);
    Button_Done->setFocus();
    resize(520, 300);
}
