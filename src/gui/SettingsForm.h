#pragma once

#include <QDialog>

class EditorWidgets;
class PelkorSettingsEditor;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

// "Inställningar": the Pelkor settings editor with its seven tabs (those the device lacks are not
// shown). It edits a PelkorSettingsEditor; confirming with "Spara gjorda inställningar" accepts.
class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TSettingsForm(PelkorSettingsEditor& editor, QWidget* parent = nullptr);

    QTabWidget* PageControl;
    QPushButton* Button_Save;
    QPushButton* Button_Cancel;
    QPushButton* Button_Standard;
    QPushButton* Button_OwnScheme;
    QComboBox* ComboBox_TestSound;
    QPushButton* Button_Play;
    QLabel* Label_GpsInfo;
    EditorWidgets* Controls;

private:
    PelkorSettingsEditor& Editor;

    QWidget* BuildPage(const QString& page);
    void UpdateButtons();
    void OwnSchemeClick();
    void StandardClick();
};
