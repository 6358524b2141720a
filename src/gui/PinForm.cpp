/*
 * Builds the PIN dialog from a PinDialogSetup: a reset panel with one PIN field and three counter
 * boxes, and a change panel with the current PIN and the new PIN typed twice. Every edit or tick
 * runs CheckPin2 or CheckPin, which pass the texts to the free functions of the same names and
 * apply the enabled states they return. The enable rules therefore live outside the widgets. Each
 * action button fills Result and accepts, while the last button rejects and leaves Result as it
 * was constructed.
 */
#include "PinForm.h"

#include "settings/PinRules.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Makes a masked PIN field with at most four characters. The validator admits only digits, so an
// empty or partial PIN can be typed but nothing else.
QLineEdit* PinField(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(4);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), edit));
    return edit;
}

} // namespace

TPinForm::TPinForm(const PinDialogSetup& setup, QWidget* parent)
    : QDialog(parent)
    , CurrentPin(setup.currentPin)
{
    setWindowTitle(QStringLiteral("Nollställ information eller ändra PIN-kod"));

    auto* reset = new QGroupBox(QStringLiteral("Nollställ information"), this);
    auto* resetLayout = new QGridLayout(reset);
    Edit1 = PinField(reset);
    CheckBox1 = new QCheckBox(QStringLiteral("Trippmätare"), reset);
    CheckBox2 = new QCheckBox(QStringLiteral("Retardationer"), reset);
    CheckBox3 = new QCheckBox(QStringLiteral("Hastighetsstatistik"), reset);
    Button1 = new QPushButton(QStringLiteral("Nollställ"), reset);
    resetLayout->addWidget(new QLabel(QStringLiteral("Pinkod"), reset), 0, 0);
    resetLayout->addWidget(Edit1, 0, 1);
    resetLayout->addWidget(CheckBox1, 1, 0, 1, 2);
    resetLayout->addWidget(CheckBox2, 2, 0, 1, 2);
    resetLayout->addWidget(CheckBox3, 3, 0, 1, 2);
    resetLayout->addWidget(Button1, 4, 1);

    auto* change = new QGroupBox(QStringLiteral("Ändra pinkod"), this);
    auto* changeLayout = new QGridLayout(change);
    Edit2 = PinField(change);
    Label3 = new QLabel(QStringLiteral("Ny pinkod"), change);
    Edit3 = PinField(change);
    Label4 = new QLabel(QStringLiteral("Upprepa ny pinkod"), change);
    Edit4 = PinField(change);
    Button2 = new QPushButton(QStringLiteral("Byt PIN-kod"), change);
    changeLayout->addWidget(new QLabel(QStringLiteral("Befintlig pinkod"), change), 0, 0);
    changeLayout->addWidget(Edit2, 0, 1);
    changeLayout->addWidget(Label3, 1, 0);
    changeLayout->addWidget(Edit3, 1, 1);
    changeLayout->addWidget(Label4, 2, 0);
    changeLayout->addWidget(Edit4, 2, 1);
    changeLayout->addWidget(Button2, 3, 1);

    // Without a known factory PIN, the label shows a placeholder instead of a number.
    const QString factory = setup.factoryPin ? PinText(*setup.factoryPin) : QStringLiteral("(okänd)");
    Label5 = new QLabel(QStringLiteral("Pelkor's pin-kod är fabriksinställd på ") + factory, this);
    Button3 = new QPushButton(QStringLiteral("Avsluta"), this);

    auto* panels = new QHBoxLayout;
    panels->addWidget(reset);
    panels->addWidget(change);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panels);
    layout->addWidget(Label5);
    layout->addWidget(Button3, 0, Qt::AlignRight);

    // With auto-default off, focusing one of these buttons does not make it the one that Enter
    // presses.
    for (QPushButton* button : {Button1, Button2, Button3})
        button->setAutoDefault(false);
    // The boxes start unticked and disabled. Toggling one reruns CheckPin2, because whether any
    // box is ticked is part of the reset rule.
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3}) {
        box->setChecked(false);
        box->setEnabled(false);
        connect(box, &QCheckBox::toggled, this, &TPinForm::CheckPin2);
    }
    // Everything past the current-PIN fields starts disabled. The CheckPin2 and CheckPin calls at
    // the end enable whatever the rules allow.
    for (QWidget* w : std::initializer_list<QWidget*>{Label3, Label4, Edit3, Edit4, Button1, Button2})
        w->setEnabled(false);
    // This runs before the textChanged connections exist, so no slot fires here. The explicit
    // CheckPin2 and CheckPin calls below apply the state once.
    if (setup.factoryPin && *setup.factoryPin == CurrentPin) {
        Edit1->setText(PinText(CurrentPin));
        Edit2->setText(PinText(CurrentPin));
    }
    connect(Edit1, &QLineEdit::textChanged, this, &TPinForm::CheckPin2);
    for (QLineEdit* edit : {Edit2, Edit3, Edit4})
        connect(edit, &QLineEdit::textChanged, this, &TPinForm::CheckPin);
    connect(Button1, &QPushButton::clicked, this, &TPinForm::ResetClick);
    connect(Button2, &QPushButton::clicked, this, &TPinForm::ChangeClick);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    CheckPin2();
    CheckPin();
    Button3->setFocus();
}

void TPinForm::CheckPin2()
{
    const bool any = CheckBox1->isChecked() || CheckBox2->isChecked() || CheckBox3->isChecked();
    // The free function decides from the typed PIN, the current PIN and whether any counter is
    // ticked.
    const ResetPanelState state = ::CheckPin2(Edit1->text(), CurrentPin, any);
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3})
        box->setEnabled(state.boxesEnabled);
    Button1->setEnabled(state.resetEnabled);
}

void TPinForm::CheckPin()
{
    const ChangePanelState state = ::CheckPin(Edit2->text(), Edit3->text(), Edit4->text(), CurrentPin);
    for (QWidget* w : std::initializer_list<QWidget*>{Label3, Label4, Edit3, Edit4})
        w->setEnabled(state.newFieldsEnabled);
    Button2->setEnabled(state.changeEnabled);
}

void TPinForm::ResetClick()
{
    // Records which counters to reset. After accept, the caller reads Result.
    Result.action = PinDialogResult::Action::ResetCounters;
    Result.trip = CheckBox1->isChecked();
    Result.braking = CheckBox2->isChecked();
    Result.speedStatistics = CheckBox3->isChecked();
    accept();
}

void TPinForm::ChangeClick()
{
    Result.action = PinDialogResult::Action::ChangePin;
    // If TypedPin yields no value, CurrentPin is kept, so the change then leaves the PIN as it
    // was.
    Result.newPin = uint16_t(TypedPin(Edit3->text()).value_or(CurrentPin));
    accept();
}
