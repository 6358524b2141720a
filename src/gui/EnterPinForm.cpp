/*
 * Builds a fixed-size PIN dialog whose "OK" button is enabled only while the typed text matches
 * pin, as judged by PinEntryMatches. Verified reads that same enabled state, so the answer is
 * whatever the field held when the dialog closed, however it was closed. Return in the field
 * accepts only a matching PIN, and "Avbryt" rejects.
 */
#include "EnterPinForm.h"

#include "settings/PinEntry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TEnterPinForm::TEnterPinForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Edit1(new QLineEdit(this))
    , Button1(new QPushButton(QStringLiteral("Avbryt"), this))
    , Button2(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Ange pinkod"));
    setFixedSize(216, 96);
    Edit1->setGeometry(16, 16, 184, 24);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setMaxLength(4);
    Edit1->setPlaceholderText(QStringLiteral("Ange pin"));
    // The validator accepts only digits, at most four of them; an empty field also passes, so the
    // owner can erase everything.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), Edit1));
    Button1->setGeometry(16, 56, 88, 24);
    Button2->setGeometry(112, 56, 88, 24);
    // Starts disabled because nothing has been typed yet; the caller sets pin after construction,
    // and the first keystroke compares against it.
    Button2->setEnabled(false);
    // With no default button, Return in the field is handled only by Edit1Change, so it never
    // presses OK while the PIN is wrong.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    connect(Edit1, &QLineEdit::textChanged, this, &TEnterPinForm::Edit1ChangeTracking);
    connect(Edit1, &QLineEdit::returnPressed, this, &TEnterPinForm::Edit1Change);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    Edit1->setFocus();
}

bool TEnterPinForm::Verified() const
{
    return Button2->isEnabled();
}

void TEnterPinForm::Edit1ChangeTracking()
{
    Button2->setEnabled(PinEntryMatches(Edit1->text(), pin));
}

void TEnterPinForm::Edit1Change()
{
    // A wrong or incomplete PIN leaves the dialog open on Return; only a match accepts.
    if (Button2->isEnabled())
        accept();
}
