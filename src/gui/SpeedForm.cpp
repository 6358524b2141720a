/*
 * Builds a grid of ten rows, one per speed-limit label, each with a yellow and a red spin box and
 * a sound check box, and loads them from the editor. Row r reads and writes ids OwnYellow0 + r,
 * OwnRed0 + r and OwnSound0 + r, so each column's ten ids must be consecutive in the editor. The
 * constructor fills the rows through UpdateSpeedForm. Accepting does not call CopyBack; the caller
 * does, so a dialog closed with Avbryt leaves the editor as it was.
 */
#include "SpeedForm.h"

#include "settings/PelkorSettingsEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Grid labels in order: index r sits in grid row r + 1 and uses id offset r.
const char* const RowNames[10] = {"30 och under", "40", "50", "60", "70", "80", "90", "100", "110", "120 och över"};
}

TSpeedForm::TSpeedForm(PelkorSettingsEditor& editor, QWidget* parent)
    : QDialog(parent)
    , Editor(editor)
{
    setWindowTitle(QStringLiteral("Eget färgschema"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Gul gräns"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Röd Gräns"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Fortkörningsljud"), this), 0, 3);
    for (int row = 0; row < 10; ++row) {
        grid->addWidget(new QLabel(QString::fromUtf8(RowNames[row]), this), row + 1, 0);
        Yellow[size_t(row)] = new QSpinBox(this);
        Red[size_t(row)] = new QSpinBox(this);
        for (QSpinBox* spin : {Yellow[size_t(row)], Red[size_t(row)]})
            spin->setRange(-120, 120);
        Sound[size_t(row)] = new QCheckBox(QStringLiteral("Aktivera"), this);
        grid->addWidget(Yellow[size_t(row)], row + 1, 1);
        grid->addWidget(Red[size_t(row)], row + 1, 2);
        grid->addWidget(Sound[size_t(row)], row + 1, 3);
    }
    auto* note1 = new QLabel(QStringLiteral("OBS! Alla värden är relativa i förhållande till hastighetsgränsen. "
                                            "Exempel: Vid 70km/t ange 10 på röd gräns för att displayen skall visa "
                                            "rött vid 80km/t och uppåt"),
                             this);
    auto* note2 = new QLabel(QStringLiteral("Ange ett negativt värde om du vill att displayen skall byta färg innan "
                                            "man överskrider aktuell hastighetsgräns"),
                             this);
    note1->setWordWrap(true);
    note2->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note1);
    layout->addWidget(note2);
    layout->addLayout(buttons);
    UpdateSpeedForm();
    cancel->setFocus();
}

void TSpeedForm::UpdateSpeedForm()
{
    using P = PelkorSettingsEditor;
    for (int row = 0; row < 10; ++row) {
        // A stored value outside -120..120 is clamped by the spin box, and CopyBack would then
        // write the clamped value back.
        Yellow[size_t(row)]->setValue(int(Editor.Value(P::OwnYellow0 + row)));
        Red[size_t(row)]->setValue(int(Editor.Value(P::OwnRed0 + row)));
        // Any non-zero stored value counts as on; CopyBack writes it back as 1.
        Sound[size_t(row)]->setChecked(Editor.Value(P::OwnSound0 + row) != 0);
    }
}

void TSpeedForm::CopyBack()
{
    using P = PelkorSettingsEditor;
    for (int row = 0; row < 10; ++row) {
        Editor.Set(P::OwnYellow0 + row, Yellow[size_t(row)]->value());
        Editor.Set(P::OwnRed0 + row, Red[size_t(row)]->value());
        Editor.Set(P::OwnSound0 + row, Sound[size_t(row)]->isChecked() ? 1 : 0);
    }
}
