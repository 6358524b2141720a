#pragma once

#include "cameras/CameraCache.h"
#include "cameras/MapPage.h"
#include "cameras/NearestCameras.h"
#include "seams/Interaction.h"

#include "MapView.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QWidget;
class ReportSink;
class TVigilPelkor;
class UserSettings;

// "Egna positioner": what happens to the personal positions at a database update. Each position
// is shown and editable in place in the device object's list, may be turned into a report about
// a known camera nearby, and is shown on the vendor's map page. The dialog is made once and kept
// for the whole run, together with the camera file it lists nearby cameras from; its map view
// exists only while it is shown (a browser view holds much memory). What needs the device
// object's clients (the camera file, the map file) is handed back to the operation's thread
// through sink, the dialog showing it is busy meanwhile.
class TCamForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int MapDelayMs = 3000;

    TCamForm(UserSettings& settings, ReportSink& sink, QWidget* parent = nullptr);

    // Sets the dialog up over device.PersonalCamList for one showing: no choice made, the first
    // position shown, the reservation field offered as setup says.
    void Prepare(TVigilPelkor& device, const PersonalCamsDialogSetup& setup);

    // One of the two keep/drop choices and one of the three save choices are made.
    bool GoodData() const;
    PersonalCamsDialogResult Result() const;

    // Loads the controls from entry index; Radio also refreshes the nearby cameras and picks the
    // entry's kind (report or new) from them.
    void ShowPersonalCam(int index, bool Radio);
    // Writes the controls into entry index.
    void UpdatePersonalCam(int index);
    // Lists the cached cameras near (lat, lon). Without the camera file the list stays empty while
    // the file is fetched; once it is here the shown entry is shown again with its nearby cameras.
    void UpdateNearest(float lat, float lon);
    // Shows the map page for the position and direction in the controls, unless it already does.
    void UpdateMap();

    // Opens the map view before the dialog's window shows (see CamForm.cpp).
    void setVisible(bool visible) override;

    QLabel* Label2;           // the number of positions
    QSpinBox* SpinBox2;       // "Index:", 1..NumPC
    QSpinBox* SpinBox3;       // "Hastighet:"
    QComboBox* ComboBox1;     // "Färdriktning:"
    QDoubleSpinBox* SpinBox4; // "Latitude:"
    QDoubleSpinBox* SpinBox5; // "Longitude:"
    QPlainTextEdit* Memo1;    // "Beskrivning (Max 255 tecken):"
    QGroupBox* GroupBox3;     // new position or report
    QRadioButton* RadioButton6;
    QRadioButton* RadioButton7;
    QComboBox* ComboBox2;     // the nearby cameras
    QCheckBox* CheckBox1;     // dismantled
    QCheckBox* CheckBox2;     // moved
    QCheckBox* CheckBox3;     // wrong speed limit
    QCheckBox* CheckBox4;     // wrong direction
    QCheckBox* CheckBox5;     // "Giltig"
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QRadioButton* RadioButton5;
    QLabel* Label3;
    QSpinBox* SpinBox1;       // reserved room for new positions
    QPushButton* Button1;     // the map export
    QPushButton* ImportButton; // points from a file, shown before they join the list
    QPushButton* Button2;     // "OK"
    QPushButton* Button3;     // "Avbryt"
    TMapView* WebBrowserMac1 = nullptr; // while the dialog is shown
    QTimer* Timer1;           // the map follows the controls this long after the last change

    CameraCache db;
    std::vector<NearestCamera> Nearest; // the entries of ComboBox2, in its order
    MapPosition Map;                    // the page the map view shows

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* BuildEditors();
    QGroupBox* BuildReportGroup();
    void EditorChanged();
    void KindOrValidityChanged();
    void ShowEditors(bool visible);
    void FitIntoScreen();
    void Button1Click();
    void ImportClick();
    // Puts records at the end of the list and shows the first of them.
    void AddPositions(const std::vector<FileRecord>& records);
    void FetchCameraFile();
    int CurrentIndex() const;
    // Selects the nearby camera a shown report already names, if it is in the list.
    void SelectReportedCamera(const FileRecord& entry);

    TVigilPelkor* ab = nullptr;
    UserSettings& Settings;
    ReportSink& Sink;
    // Holds the map view while the dialog is shown.
    QWidget* MapPanel = nullptr;
    QString MapAuthority;
    bool Fetching = false;
    // The editing controls and their labels, shown only for a valid entry.
    std::vector<QWidget*> Editors;
    std::vector<QCheckBox*> ReportBoxes;
    // Set while an entry is loaded into the controls, so showing an entry never writes it back.
    bool Loading = false;
};
