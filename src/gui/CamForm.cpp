/*
 * Runs the dialog in which the device's personal positions are browsed, edited in place, turned
 * into reports about nearby known cameras, and shown on a map. Prepare points the form at a device
 * and loads the first entry. ShowPersonalCam copies an entry into the controls with Loading set,
 * and later edits go through EditorChanged or KindOrValidityChanged into UpdatePersonalCam, which
 * writes the controls back into the same entry. Nearby cameras come from a cached camera file,
 * fetched through the sink when it is first needed. Writes and loads of a valid entry restart a
 * single-shot timer whose expiry moves the map view, which exists only while the dialog is shown.
 */
#include "CamForm.h"

#include "DesktopOpener.h"

#include "app/UserSettings.h"
#include "cameras/PersonalCamEdit.h"
#include "cameras/PersonalCams.h"
#include "records/Pic32.h"
#include "records/PositionRecords.h"
#include "device/VigilnavPelkor.h"
#include "seams/ReportSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Editor for one coordinate: range from -limit to +limit, five decimals, steps of 0.001.
QDoubleSpinBox* CoordinateBox(double limit, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(-limit, limit);
    box->setDecimals(5);
    box->setSingleStep(0.001);
    return box;
}

// Unchecks an exclusive radio button, which its group would otherwise refuse.
void Uncheck(QRadioButton* radio)
{
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(true);
}

// Gives the group a vertical layout that holds the widgets in the order given; the group owns the
// layout.
QVBoxLayout* Column(QGroupBox* group, std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QVBoxLayout(group);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return layout;
}

} // namespace

// Lays out two columns, with the controls on the left and the map panel on the right taking all
// extra width, and wires every editor to write back to the shown entry. BuildEditors and
// BuildReportGroup must run before the connects below, because they create several of the widgets
// connected there.
TCamForm::TCamForm(UserSettings& settings, ReportSink& sink, QWidget* parent)
    : QDialog(parent)
    , Settings(settings)
    , Sink(sink)
{
    setWindowTitle(QStringLiteral("Egna positioner"));
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    columns->addLayout(left, 0);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Antal egenhändigt sparade positioner:"), this));
    Label2 = new QLabel(this);
    countRow->addWidget(Label2);
    countRow->addStretch();
    countRow->addWidget(new QLabel(QStringLiteral("Index:"), this));
    SpinBox2 = new QSpinBox(this);
    countRow->addWidget(SpinBox2);
    left->addLayout(countRow);

    CheckBox5 = new QCheckBox(QStringLiteral("Giltig"), this);
    left->addWidget(CheckBox5);
    left->addWidget(BuildEditors());
    left->addWidget(BuildReportGroup());

    auto* keepGroup = new QGroupBox(QStringLiteral("Skall dina egna positioner ligga kvar i enheten?"), this);
    RadioButton1 = new QRadioButton(QStringLiteral("Låt positionerna ligga kvar i minnet"), keepGroup);
    RadioButton2 = new QRadioButton(QStringLiteral("Ta bort dem från minnet"), keepGroup);
    Column(keepGroup, {RadioButton1, RadioButton2});
    left->addWidget(keepGroup);

    auto* saveGroup = new QGroupBox(QStringLiteral("Skall dina egna positioner Sparas/Skickas någonstans?"), this);
    RadioButton3 = new QRadioButton(QStringLiteral("Spara inte postionerna"), saveGroup);
    RadioButton4 = new QRadioButton(QStringLiteral("Spara dem till fil"), saveGroup);
    RadioButton5 = new QRadioButton(QStringLiteral("Skicka dem till Solvarp"), saveGroup);
    Column(saveGroup, {RadioButton3, RadioButton4, RadioButton5});
    left->addWidget(saveGroup);

    auto* reserveRow = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("Reserverat minne för nya positioner:"), this);
    SpinBox1 = new QSpinBox(this);
    SpinBox1->setRange(0, 50000);
    reserveRow->addWidget(Label3);
    reserveRow->addWidget(SpinBox1);
    reserveRow->addStretch();
    left->addLayout(reserveRow);
    left->addStretch();

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Se positionerna på karta (Kräver Google Earth)"), this);
    Button2 = new QPushButton(QStringLiteral("OK"), this);
    Button3 = new QPushButton(QStringLiteral("Avbryt"), this);
    // Avbryt, not OK, is the default button, so Enter does not accept the dialog.
    Button3->setDefault(true);
    ImportButton = new QPushButton(tr("Importera positioner..."), this);
    buttons->addWidget(Button1);
    buttons->addWidget(ImportButton);
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    left->addLayout(buttons);

    MapPanel = new QWidget(this);
    MapPanel->setMinimumSize(480, 480);
    auto* mapLayout = new QVBoxLayout(MapPanel);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    // The map panel is one of the Editors, so it hides together with them for an entry that is not
    // valid.
    Editors.push_back(MapPanel);
    columns->addWidget(MapPanel, 1);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    // Single-shot, so each start() restarts the countdown and the map moves only MapDelayMs after
    // the last change.
    Timer1->setInterval(MapDelayMs);

    // OK is enabled only while both choice groups have a checked button.
    for (QRadioButton* radio : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5})
        connect(radio, &QRadioButton::toggled, this, [this] { Button2->setEnabled(GoodData()); });
    // The spin box counts from 1 and the entries from 0, so the value 3 shows entry 2.
    connect(SpinBox2, &QSpinBox::valueChanged, this, [this](int value) { ShowPersonalCam(value - 1, true); });
    connect(SpinBox3, &QSpinBox::valueChanged, this, &TCamForm::EditorChanged);
    connect(SpinBox4, &QDoubleSpinBox::valueChanged, this, &TCamForm::EditorChanged);
    connect(SpinBox5, &QDoubleSpinBox::valueChanged, this, &TCamForm::EditorChanged);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TCamForm::EditorChanged);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TCamForm::EditorChanged);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TCamForm::EditorChanged);
    for (QCheckBox* box : ReportBoxes)
        connect(box, &QCheckBox::toggled, this, &TCamForm::EditorChanged);
    connect(CheckBox5, &QCheckBox::toggled, this, &TCamForm::KindOrValidityChanged);
    // Switching between the two buttons emits toggled on both; reacting only to the newly checked
    // one handles each switch once.
    for (QRadioButton* radio : {RadioButton6, RadioButton7})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                KindOrValidityChanged();
        });
    // The reservation goes to the settings as soon as it changes, whichever button later closes
    // the dialog.
    connect(SpinBox1, &QSpinBox::valueChanged, this, [this](int value) { Settings.SetPersonalCams(value); });
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        UpdateMap();
    });
    connect(Button1, &QPushButton::clicked, this, &TCamForm::Button1Click);
    connect(ImportButton, &QPushButton::clicked, this, &TCamForm::ImportClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds the panel of the entry's fields; it is listed in Editors so that it hides for an invalid
// entry.
QWidget* TCamForm::BuildEditors()
{
    auto* panel = new QWidget(this);
    auto* form = new QFormLayout(panel);
    form->setContentsMargins(0, 0, 0, 0);
    SpinBox3 = new QSpinBox(panel);
    SpinBox3->setRange(0, 255);
    form->addRow(QStringLiteral("Hastighet:"), SpinBox3);
    ComboBox1 = new QComboBox(panel);
    // The combo index is what ShowPersonalCam sets from DirectionIndexOf, what UpdatePersonalCam
    // turns into bearing bits, and what UpdateMap multiplies by 45 for the heading.
    ComboBox1->addItems({QStringLiteral("Nord"), QStringLiteral("Nordöst"), QStringLiteral("Öst"), QStringLiteral("Sydöst"),
                         QStringLiteral("Syd"), QStringLiteral("Sydväst"), QStringLiteral("Väst"), QStringLiteral("Nordväst")});
    form->addRow(QStringLiteral("Färdriktning:"), ComboBox1);
    SpinBox4 = CoordinateBox(90, panel);
    form->addRow(QStringLiteral("Latitude:"), SpinBox4);
    SpinBox5 = CoordinateBox(180, panel);
    form->addRow(QStringLiteral("Longitude:"), SpinBox5);
    Memo1 = new QPlainTextEdit(panel);
    Memo1->setFixedHeight(60);
    form->addRow(QStringLiteral("Beskrivning (Max 255 tecken):"), Memo1);
    Editors.push_back(panel);
    return panel;
}

// Builds the group that chooses between a new position and a report; ReportBoxes holds the four
// report boxes in the order that ReportBoxBits is indexed by.
QGroupBox* TCamForm::BuildReportGroup()
{
    GroupBox3 = new QGroupBox(QStringLiteral("Ny eller rapportera fel/ändring"), this);
    RadioButton6 = new QRadioButton(QStringLiteral("Ny position"), GroupBox3);
    RadioButton7 = new QRadioButton(QStringLiteral("Rapportera fel/ändringar (enligt nedan)"), GroupBox3);
    auto* label = new QLabel(QStringLiteral("Ändra mot denna fartkamera"), GroupBox3);
    ComboBox2 = new QComboBox(GroupBox3);
    ComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox2->setMinimumContentsLength(40);
    // Stays disabled until a list of nearby cameras has been built.
    ComboBox2->setEnabled(false);
    CheckBox1 = new QCheckBox(QStringLiteral("Denna fartkamera är nedmonterad"), GroupBox3);
    CheckBox2 = new QCheckBox(QStringLiteral("Denna fartkamera är flyttad"), GroupBox3);
    CheckBox3 = new QCheckBox(QStringLiteral("Hastighetsgränsen är fel"), GroupBox3);
    CheckBox4 = new QCheckBox(QStringLiteral("Körriktnings informationen är fel"), GroupBox3);
    ReportBoxes = {CheckBox1, CheckBox2, CheckBox3, CheckBox4};
    Column(GroupBox3, {RadioButton6, RadioButton7, label, ComboBox2, CheckBox1, CheckBox2, CheckBox3, CheckBox4});
    Editors.push_back(GroupBox3);
    return GroupBox3;
}

// Called before each showing. The device is kept by pointer, so it must outlast the showing.
void TCamForm::Prepare(TVigilPelkor& device, const PersonalCamsDialogSetup& setup)
{
    ab = &device;
    // Read here because the map view that needs it is created later, in setVisible.
    MapAuthority = device.Installation.CaFile;
    Label2->setText(QString::number(device.NumPC));
    Button1->setEnabled(true);
    // Each showing starts with no choice made, so OK stays off until GoodData holds.
    for (QRadioButton* radio : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5})
        Uncheck(radio);
    Button2->setEnabled(false);
    {
        // Blocked so that setting the range and value does not run ShowPersonalCam through
        // valueChanged; it is called once below instead.
        const QSignalBlocker quiet(SpinBox2);
        // With no positions the range is still 1..1, and ShowPersonalCam(0) then returns at once,
        // because 0 is not below a NumPC of 0.
        SpinBox2->setRange(1, std::max(1, device.NumPC));
        SpinBox2->setValue(1);
    }
    ShowPersonalCam(0, true);
    Button3->setFocus();
    {
        // The value shown is the one in use, not a change to write to the settings file.
        const QSignalBlocker quiet(SpinBox1);
        SpinBox1->setValue(setup.offerReserve ? setup.reserve : 0);
    }
    // When no reservation is offered, the field is hidden and holds 0, so Result reports a reserve
    // of 0.
    Label3->setVisible(setup.offerReserve);
    SpinBox1->setVisible(setup.offerReserve);
}

bool TCamForm::GoodData() const
{
    return (RadioButton1->isChecked() || RadioButton2->isChecked()) &&
           (RadioButton3->isChecked() || RadioButton4->isChecked() || RadioButton5->isChecked());
}

// A group with no checked button gives Undecided, as it does when the dialog is cancelled right
// after Prepare.
PersonalCamsDialogResult TCamForm::Result() const
{
    PersonalCamsDialogResult result;
    // The QDialog result code is set when the dialog closes through accept or reject.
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

// Zero-based index of the entry now selected in the index box.
int TCamForm::CurrentIndex() const
{
    return SpinBox2->value() - 1;
}

// Does nothing before Prepare or for an index outside the list. Loading stays set while the
// controls are filled, so the signals they emit never write half-loaded controls back; afterwards
// it returns to its earlier value instead of being cleared.
void TCamForm::ShowPersonalCam(int index, bool Radio)
{
    if (ab == nullptr || index < 0 || index >= ab->NumPC)
        return;
    const FileRecord& entry = ab->PersonalCamList[static_cast<size_t>(index)];
    const bool wasLoading = Loading;
    Loading = true;
    try {
        SpinBox3->setValue(entry.SpeedLimit);
        SpinBox4->setValue(Pic32ToFloat(entry.Latitude));
        SpinBox5->setValue(Pic32ToFloat(entry.Longitude));
        // A bearing that matches no direction leaves the direction box unchanged.
        if (const int direction = DirectionIndexOf(entry.Bearing); direction >= 0)
            ComboBox1->setCurrentIndex(direction);
        // Bit 0x01 of Flags is the validity flag that UpdatePersonalCam writes back.
        CheckBox5->setChecked((entry.Flags & 0x01) != 0);
        Memo1->setPlainText(RecordText(entry.Description));

        // With Radio, the nearby list is rebuilt first, so the kind chosen below can depend on
        // whether any camera was found.
        if (Radio)
            UpdateNearest(static_cast<float>(SpinBox4->value()), static_cast<float>(SpinBox5->value()));
        // An entry with error bits is a report: box i is checked when ReportBoxBits[i] is set.
        // Checking RadioButton7 reaches KindOrValidityChanged, which returns because Loading is
        // set.
        if (entry.ErrorFlags != 0) {
            RadioButton7->setChecked(true);
            for (size_t i = 0; i < ReportBoxes.size(); ++i)
                ReportBoxes[i]->setChecked((entry.ErrorFlags & ReportBoxBits[i]) != 0);
        } else {
            for (QCheckBox* box : ReportBoxes)
                box->setChecked(false);
            // Without Radio, the kind the user picked is kept. With Radio, a plain entry is
            // offered as a report whenever the nearby list has a camera.
            if (Radio)
                (ComboBox2->count() > 0 ? RadioButton7 : RadioButton6)->setChecked(true);
        }
        const bool report = RadioButton7->isChecked();
        // A report shown without Radio still needs the nearby list, which has not been built on
        // this call.
        if (report && !Radio)
            UpdateNearest(static_cast<float>(SpinBox4->value()), static_cast<float>(SpinBox5->value()));
        // A new position names no camera, so the list and its matching entries are dropped.
        if (!report) {
            ComboBox2->clear();
            Nearest.clear();
            ComboBox2->setEnabled(false);
        }
        for (QCheckBox* box : ReportBoxes)
            box->setEnabled(report);
        // Only a stored report names a camera to reselect; otherwise the first camera in the fresh
        // list stays selected.
        if (report && entry.ErrorFlags != 0)
            SelectReportedCamera(entry);
    } catch (const Pic32Error& e) {
        Loading = wasLoading;
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
        return;
    }
    Loading = wasLoading;

    // The editors and the map show only for a valid entry, and only then does the map follow.
    ShowEditors(CheckBox5->isChecked());
    if (CheckBox5->isChecked())
        Timer1->start();
}

// Does nothing before Prepare or for an index outside the list; each field of the entry is
// recomputed from its control.
void TCamForm::UpdatePersonalCam(int index)
{
    if (ab == nullptr || index < 0 || index >= ab->NumPC)
        return;
    FileRecord& entry = ab->PersonalCamList[static_cast<size_t>(index)];
    entry.Latitude = FloatToPic32(static_cast<float>(SpinBox4->value()));
    entry.Longitude = FloatToPic32(static_cast<float>(SpinBox5->value()));
    entry.SpeedLimit = static_cast<uint16_t>(SpinBox3->value());

    // Only bit 0x01 follows the validity box, and the other bits of Flags are kept: Flags 0x06
    // with the box checked becomes 0x07.
    entry.Flags = static_cast<uint8_t>((entry.Flags & ~0x01) | (CheckBox5->isChecked() ? 0x01 : 0));
    // Each report box sets or clears its own bit; bits that have no box are kept.
    for (size_t i = 0; i < ReportBoxes.size(); ++i)
        entry.ErrorFlags = static_cast<uint8_t>(ReportBoxes[i]->isChecked() ? entry.ErrorFlags | ReportBoxBits[i]
                                                                             : entry.ErrorFlags & ~ReportBoxBits[i]);

    // A report names the known camera it concerns by that camera's position.
    const int selected = ComboBox2->currentIndex();
    // With no error bit, or no camera selected, the change position is a value-initialised Pic32.
    if (entry.ErrorFlags == 0 || selected < 0 || selected >= static_cast<int>(Nearest.size())) {
        entry.LatChange = Pic32{};
        entry.LonChange = Pic32{};
    } else {
        entry.LatChange = FloatToPic32(Nearest[static_cast<size_t>(selected)].lat);
        entry.LonChange = FloatToPic32(Nearest[static_cast<size_t>(selected)].lon);
    }

    StoreDescription(entry, Memo1->toPlainText());
    // The high four bits of Bearing are kept, and the low bits take the chosen direction's bits.
    if (const int direction = ComboBox1->currentIndex(); direction >= 0)
        entry.Bearing = static_cast<uint8_t>((entry.Bearing & 0xF0) | DirectionBearingBits[static_cast<size_t>(direction)]);
    // Every write restarts the delay before the map follows.
    Timer1->start();
}

// Without the camera file it starts the fetch and returns, leaving Nearest and the list as they
// stand. When the fetch completes, it shows the current entry again through ShowPersonalCam.
void TCamForm::UpdateNearest(float lat, float lon)
{
    if (db.Empty()) {
        FetchCameraFile();
        return;
    }
    Nearest = FindNearest(db, lat, lon);
    // Blocked so that rebuilding the list does not reach EditorChanged, which would write a
    // selection into the entry.
    const QSignalBlocker quiet(ComboBox2);
    ComboBox2->clear();
    if (Nearest.empty()) {
        ComboBox2->setEnabled(false);
        ComboBox2->setCurrentIndex(-1);
        return;
    }
    ComboBox2->setEnabled(true);
    const QLocale locale;
    for (const NearestCamera& camera : Nearest)
        ComboBox2->addItem(NearestLine(db.db[static_cast<size_t>(camera.index)], camera.dist, locale));
    ComboBox2->setCurrentIndex(0);
}

// At most one download runs at a time: a call made while Fetching, or before Prepare, does
// nothing.
void TCamForm::FetchCameraFile()
{
    if (ab == nullptr || Fetching)
        return;
    Fetching = true;
    ComboBox2->setPlaceholderText(QStringLiteral("Hämtar kända fartkameror..."));
    // The work captures the device and the result holders but not the dialog, which only the
    // completion callable uses.
    TVigilPelkor* device = ab;
    const auto fetched = std::make_shared<CameraCache>();
    // The shared holders carry the download's outcome from the work callable to the completion
    // callable.
    const auto loaded = std::make_shared<bool>(false);
    Sink.HandBack(this, [device, fetched, loaded] { *loaded = DownloadCameraCache(*device, *fetched); },
                  [this, fetched, loaded] {
                      Fetching = false;
                      ComboBox2->setPlaceholderText(QString());
                      // A failed download leaves the list empty; the next position shown tries again.
                      if (!*loaded || fetched->Empty())
                          return;
                      // Showing the current entry again with Radio lists its nearby cameras from
                      // the new file and may offer it as a report.
                      db = std::move(*fetched);
                      ShowPersonalCam(CurrentIndex(), true);
                  });
}

// Compares the bytes of FloatToPic32 of each nearby camera, the same conversion UpdatePersonalCam
// used to store the change position; when nothing matches, the selection is left as it was.
void TCamForm::SelectReportedCamera(const FileRecord& entry)
{
    // Showing a report again must not quietly point it at another camera: the next edit writes the
    // selected camera's position into the entry.
    for (size_t i = 0; i < Nearest.size(); ++i) {
        const Pic32 lat = FloatToPic32(Nearest[i].lat);
        const Pic32 lon = FloatToPic32(Nearest[i].lon);
        if (std::memcmp(&lat, &entry.LatChange, sizeof lat) == 0 && std::memcmp(&lon, &entry.LonChange, sizeof lon) == 0) {
            ComboBox2->setCurrentIndex(static_cast<int>(i));
            return;
        }
    }
}

// Does nothing before Prepare or while there is no map view, that is, while the dialog is hidden.
void TCamForm::UpdateMap()
{
    if (ab == nullptr || WebBrowserMac1 == nullptr)
        return;
    const MapPosition shown{static_cast<float>(SpinBox4->value()), static_cast<float>(SpinBox5->value()),
                            ComboBox1->currentIndex() * 45};
    // When the position and heading are unchanged, the page is not reloaded.
    if (shown == Map)
        return;
    WebBrowserMac1->setUrl(QUrl(MapPageUrl(ab->WebServer, shown.lat, shown.lon, shown.heading)));
    Map = shown;
}

// Signals raised while an entry is being loaded are ignored.
void TCamForm::EditorChanged()
{
    if (!Loading)
        UpdatePersonalCam(CurrentIndex());
}

// The kind and the validity both change what is shown, so the entry is written and then reloaded
// without Radio, which keeps the kind just picked.
void TCamForm::KindOrValidityChanged()
{
    if (Loading)
        return;
    UpdatePersonalCam(CurrentIndex());
    ShowPersonalCam(CurrentIndex(), false);
}

// Shows or hides the fields, the report group and the map panel together.
void TCamForm::ShowEditors(bool visible)
{
    for (QWidget* widget : Editors)
        widget->setVisible(visible);
}

void TCamForm::setVisible(bool visible)
{
    // The view is made before the dialog's window shows, not once it has (see TMapView): made later
    // it would leave the dialog no longer modal, and the main window behind it taking input.
    if (visible && WebBrowserMac1 == nullptr) {
        WebBrowserMac1 = new TMapView(MapPanel);
        // The vendor's server may carry a certificate of the installation's own authority.
        WebBrowserMac1->TrustAuthority(MapAuthority);
        MapPanel->layout()->addWidget(WebBrowserMac1);
    }
    QDialog::setVisible(visible);
}

void TCamForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FitIntoScreen();
}

void TCamForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Closed, not minimised: the browser view and the page's process go with the dialog; the next
    // showing loads the page afresh.
    if (event->spontaneous())
        return;
    delete WebBrowserMac1;
    WebBrowserMac1 = nullptr;
    // Forgetting the shown page makes UpdateMap load it into the next view.
    Map = {};
}

// Shrinks the dialog, never grows it, to fit the screen's available area, then moves it so that
// its whole frame lies inside. The chrome size is the frame's extra width and height around the
// client area, so it is subtracted before resizing.
void TCamForm::FitIntoScreen()
{
    const QScreen* display = screen();
    if (display == nullptr)
        return;
    const QRect area = display->availableGeometry();
    QRect frame = frameGeometry();
    const QSize chrome = frame.size() - size();
    resize(std::min(width(), area.width() - chrome.width()), std::min(height(), area.height() - chrome.height()));
    frame = frameGeometry();
    // With an area from 0 to 1919 and a frame 1000 wide, a frame at left 1500 moves to 920.
    // std::max keeps the upper bound from falling below the lower one when the frame is still
    // wider than the area, as std::clamp requires.
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
    move(frame.topLeft());
}

// Writes the positions to a KML file through the sink and then opens the file with the desktop's
// program for it.
void TCamForm::Button1Click()
{
    if (ab == nullptr)
        return;
    QString error;
    // An empty path means no file could be chosen, and error gives the reason.
    const QString path = PersonalCamKmlPath(error);
    if (path.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), error);
        return;
    }
    // The file is written by the operation's thread from the list as edited so far; nothing here
    // may change the list meanwhile.
    TVigilPelkor* device = ab;
    const auto written = std::make_shared<bool>(false);
    const auto failure = std::make_shared<QString>();
    // The whole dialog stays disabled, with a busy cursor, until the completion callable runs.
    setEnabled(false);
    setCursor(Qt::BusyCursor);
    Sink.HandBack(this,
                  [device, path, written, failure] {
                      *written = device->PersonalCamToKML(path);
                      // The device's error text is copied inside the work, right after the failing
                      // call.
                      if (!*written)
                          *failure = device->ErrorString;
                  },
                  [this, path, written, failure] {
                      unsetCursor();
                      setEnabled(true);
                      if (!*written) {
                          QMessageBox::warning(this, windowTitle(), *failure);
                          return;
                      }
                      // The failure callback runs only while the dialog still exists, because
                      // OpenOnDesktop checks its context first.
                      OpenOnDesktop(QUrl::fromLocalFile(path), this, [this, path](const QString& reason) {
                          const QString unshown =
                              QStringLiteral("Positionerna skrevs till %1 men kunde inte visas: %2").arg(path, reason);
                          Sink.Log(unshown);
                          // Shown over this dialog, which covers the log.
                          QMessageBox::warning(this, windowTitle(), unshown);
                      });
                  });
}
