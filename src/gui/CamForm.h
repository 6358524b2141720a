#pragma once

#include "seams/Interaction.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TVigilPelkor;
class UserSettings;

// "Egna positioner": what happens to the personal positions at a database update, with each
// position shown and editable in place in the device object's list. The report on an existing
// camera, the nearest-camera list and the embedded map page are not part of this dialog.
class TCamForm : public QDialog {
    Q_OBJECT
public:
    TCamForm(TVigilPelkor& device, UserSettings& settings, const PersonalCamsDialogSetup& setup, QWidget* parent = nullptr);

    // One of the two keep/drop choices and one of the three save choices are made.
    bool GoodData() const;
    PersonalCamsDialogResult Result() const;

    void ShowPersonalCam(int index);
    void UpdatePersonalCam(int index);

    QLabel* Label2;           // the number of positions
    QSpinBox* SpinBox2;       // "Index:", 1..NumPC
    QSpinBox* SpinBox3;       // "Hastighet:"
    QComboBox* ComboBox1;     // "Färdriktning:"
    QDoubleSpinBox* SpinBox4; // "Latitude:"
    QDoubleSpinBox* SpinBox5; // "Longitude:"
    QPlainTextEdit* Memo1;    // "Beskrivning (Max 255 tecken):"
    QCheckBox* CheckBox5;     // "Giltig"
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QRadioButton* RadioButton5;
    QLabel* Label3;
    QSpinBox* SpinBox1;       // reserved room for new positions
    QPushButton* Button1;     // the map export
    QPushButton* Button2;     // "OK"
    QPushButton* Button3;     // "Avbryt"

private:
    void EditorChanged();
    void ValidityChanged();
    void ShowEditors(bool visible);
    void FitIntoScreen();
    void Button1Click();

    TVigilPelkor& ab;
    UserSettings& Settings;
    QGroupBox* Editors;
    // Set while an entry is loaded into the controls, so showing an entry never writes it back.
    bool Loading = false;
};
