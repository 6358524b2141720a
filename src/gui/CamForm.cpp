#include "CamForm.h"

#include "app/UserSettings.h"
#include "cameras/PersonalCams.h"
#include "database/Pic32.h"
#include "database/PositionRecords.h"
#include "device/VigilnavPelkor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

// Driving direction list index <-> bearing bits of a record.
constexpr std::array<uint8_t, 8> BearingBits{1, 3, 2, 6, 4, 12, 8, 9};

int DirectionIndex(uint8_t bearing)
{
    for (size_t i = 0; i < BearingBits.size(); ++i)
        if (BearingBits[i] == (bearing & 0x0F))
            return static_cast<int>(i);
    return -1;
}

QDoubleSpinBox* CoordinateBox(double limit, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(-limit, limit);
    box->setDecimals(5);
    box->setSingleStep(0.001);
    return box;
}

} // namespace

TCamForm::TCamForm(TVigilPelkor& device, UserSettings& settings, const PersonalCamsDialogSetup& setup, QWidget* parent)
    : QDialog(parent)
    , ab(device)
    , Settings(settings)
{
    setWindowTitle(QStringLiteral("Egna positioner"));
    auto* layout = new QVBoxLayout(this);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Antal egenhändigt sparade positioner:"), this));
    Label2 = new QLabel(QString::number(ab.NumPC), this);
    countRow->addWidget(Label2);
    countRow->addStretch();
    countRow->addWidget(new QLabel(QStringLiteral("Index:"), this));
    SpinBox2 = new QSpinBox(this);
    SpinBox2->setRange(1, std::max(1, ab.NumPC));
    countRow->addWidget(SpinBox2);
    layout->addLayout(countRow);

    CheckBox5 = new QCheckBox(QStringLiteral("Giltig"), this);
    layout->addWidget(CheckBox5);

    Editors = new QGroupBox(this);
    auto* form = new QFormLayout(Editors);
    SpinBox3 = new QSpinBox(Editors);
    SpinBox3->setRange(0, 255);
    form->addRow(QStringLiteral("Hastighet:"), SpinBox3);
    ComboBox1 = new QComboBox(Editors);
    ComboBox1->addItems({QStringLiteral("Nord"), QStringLiteral("Nordöst"), QStringLiteral("Öst"), QStringLiteral("Sydöst"),
                         QStringLiteral("Syd"), QStringLiteral("Sydväst"), QStringLiteral("Väst"), QStringLiteral("Nordväst")});
    form->addRow(QStringLiteral("Färdriktning:"), ComboBox1);
    SpinBox4 = CoordinateBox(90, Editors);
    form->addRow(QStringLiteral("Latitude:"), SpinBox4);
    SpinBox5 = CoordinateBox(180, Editors);
    form->addRow(QStringLiteral("Longitude:"), SpinBox5);
    Memo1 = new QPlainTextEdit(Editors);
    Memo1->setFixedHeight(60);
    form->addRow(QStringLiteral("Beskrivning (Max 255 tecken):"), Memo1);
    layout->addWidget(Editors);

    auto* keepGroup = new QGroupBox(QStringLiteral("Skall dina egna positioner ligga kvar i enheten?"), this);
    auto* keepLayout = new QVBoxLayout(keepGroup);
    RadioButton1 = new QRadioButton(QStringLiteral("Låt positionerna ligga kvar i minnet"), keepGroup);
    RadioButton2 = new QRadioButton(QStringLiteral("Ta bort dem från minnet"), keepGroup);
    keepLayout->addWidget(RadioButton1);
    keepLayout->addWidget(RadioButton2);
    layout->addWidget(keepGroup);

    auto* saveGroup = new QGroupBox(QStringLiteral("Skall dina egna positioner Sparas/Skickas någonstans?"), this);
    auto* saveLayout = new QVBoxLayout(saveGroup);
    RadioButton3 = new QRadioButton(QStringLiteral("Spara inte postionerna"), saveGroup);
    RadioButton4 = new QRadioButton(QStringLiteral("Spara dem till fil"), saveGroup);
    RadioButton5 = new QRadioButton(QStringLiteral("Skicka dem till Solvarp"), saveGroup);
    saveLayout->addWidget(RadioButton3);
    saveLayout->addWidget(RadioButton4);
    saveLayout->addWidget(RadioButton5);
    layout->addWidget(saveGroup);

    auto* reserveRow = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("Reserverat minne för nya positioner:"), this);
    SpinBox1 = new QSpinBox(this);
    SpinBox1->setRange(0, 50000);
    SpinBox1->setValue(setup.offerReserve ? setup.reserve : 0);
    Label3->setVisible(setup.offerReserve);
    SpinBox1->setVisible(setup.offerReserve);
    reserveRow->addWidget(Label3);
    reserveRow->addWidget(SpinBox1);
    reserveRow->addStretch();
    layout->addLayout(reserveRow);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Se positionerna på karta (Kräver Google Earth)"), this);
    Button2 = new QPushButton(QStringLiteral("OK"), this);
    Button3 = new QPushButton(QStringLiteral("Avbryt"), this);
    Button2->setEnabled(false);
    Button3->setDefault(true);
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    for (QRadioButton* radio : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5}) {
        radio->setChecked(false);
        connect(radio, &QRadioButton::toggled, this, [this] { Button2->setEnabled(GoodData()); });
    }
    connect(SpinBox2, &QSpinBox::valueChanged, this, [this](int value) { ShowPersonalCam(value - 1); });
    connect(SpinBox3, &QSpinBox::valueChanged, this, &TCamForm::EditorChanged);
    connect(SpinBox4, &QDoubleSpinBox::valueChanged, this, &TCamForm::EditorChanged);
    connect(SpinBox5, &QDoubleSpinBox::valueChanged, this, &TCamForm::EditorChanged);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TCamForm::EditorChanged);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TCamForm::EditorChanged);
    connect(CheckBox5, &QCheckBox::toggled, this, &TCamForm::ValidityChanged);
    connect(SpinBox1, &QSpinBox::valueChanged, this, [this](int value) { Settings.SetPersonalCams(value); });
    connect(Button1, &QPushButton::clicked, this, &TCamForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    ShowPersonalCam(0);
    Button3->setFocus();
    FitIntoScreen();
}

bool TCamForm::GoodData() const
{
    return (RadioButton1->isChecked() || RadioButton2->isChecked()) &&
           (RadioButton3->isChecked() || RadioButton4->isChecked() || RadioButton5->isChecked());
}

PersonalCamsDialogResult TCamForm::Result() const
{
    PersonalCamsDialogResult result;
    result.accepted = this->result() == QDialog::Accepted;
    result.keep = RadioButton1->isChecked()   ? PersonalCamsKeep::Keep
                  : RadioButton2->isChecked() ? PersonalCamsKeep::Drop
                                              : PersonalCamsKeep::Undecided;
    result.exportTo = RadioButton3->isChecked()   ? PersonalCamsExport::DontSave
                      : RadioButton4->isChecked() ? PersonalCamsExport::SaveToFile
                      : RadioButton5->isChecked() ? PersonalCamsExport::Upload
                                                  : PersonalCamsExport::Undecided;
    result.reserve = SpinBox1->value();
    return result;
}

void TCamForm::ShowPersonalCam(int index)
{
    if (index < 0 || index >= ab.NumPC)
        return;
    const FileRecord& entry = ab.PersonalCamList[static_cast<size_t>(index)];
    Loading = true;
    try {
        SpinBox3->setValue(entry.SpeedLimit);
        SpinBox4->setValue(Pic32ToFloat(entry.Latitude));
        SpinBox5->setValue(Pic32ToFloat(entry.Longitude));
    } catch (const std::exception& e) {
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
    }
    if (const int direction = DirectionIndex(entry.Bearing); direction >= 0)
        ComboBox1->setCurrentIndex(direction);
    CheckBox5->setChecked((entry.Flags & 0x01) != 0);
    Memo1->setPlainText(RecordText(entry.Description));
    Loading = false;
    ShowEditors(CheckBox5->isChecked());
}

void TCamForm::UpdatePersonalCam(int index)
{
    if (index < 0 || index >= ab.NumPC)
        return;
    FileRecord& entry = ab.PersonalCamList[static_cast<size_t>(index)];
    entry.Latitude = FloatToPic32(static_cast<float>(SpinBox4->value()));
    entry.Longitude = FloatToPic32(static_cast<float>(SpinBox5->value()));
    entry.SpeedLimit = static_cast<uint16_t>(SpinBox3->value());
    entry.Flags = static_cast<uint8_t>((entry.Flags & ~0x01) | (CheckBox5->isChecked() ? 0x01 : 0));
    SetRecordText(entry.Description, Memo1->toPlainText().trimmed().left(255));
    if (const int direction = ComboBox1->currentIndex(); direction >= 0)
        entry.Bearing = static_cast<uint8_t>((entry.Bearing & 0xF0) | BearingBits[static_cast<size_t>(direction)]);
}

void TCamForm::EditorChanged()
{
    if (!Loading)
        UpdatePersonalCam(SpinBox2->value() - 1);
}

void TCamForm::ValidityChanged()
{
    if (Loading)
        return;
    UpdatePersonalCam(SpinBox2->value() - 1);
    ShowPersonalCam(SpinBox2->value() - 1);
}

void TCamForm::ShowEditors(bool visible)
{
    Editors->setVisible(visible);
}

void TCamForm::FitIntoScreen()
{
    adjustSize();
    const QScreen* display = screen();
    if (display == nullptr)
        return;
    const QRect area = display->availableGeometry();
    resize(std::min(width(), area.width()), std::min(height(), area.height()));
}

void TCamForm::Button1Click()
{
    QString error;
    const QString path = PersonalCamKmlPath(error);
    if (path.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), error);
        return;
    }
    if (!ab.PersonalCamToKML(path)) {
        QMessageBox::warning(this, windowTitle(), ab.ErrorString);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
