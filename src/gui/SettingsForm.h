#pragma once

#include <QDialog>

class EditorWidgets;
class PelkorSettingsEditor;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class ReportSink;

// "Inställningar": the Pelkor settings editor with its seven tabs (those the device lacks are not
// shown). It edits a PelkorSettingsEditor; confirming with "Spara gjorda inställningar" accepts.
// What the editor asks of the device ("Spela", "Standardinställningar") is handed back to the
// operation's thread through sink, the dialog busy meanwhile.
class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    TSettingsForm(PelkorSettingsEditor& editor, ReportSink& sink, QWidget* parent = nullptr);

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
    ReportSink& Sink;

    QWidget* BuildPage(const QString& page);
    void UpdateButtons();
    void OwnSchemeClick();
    void StandardClick();
    void PlayClick();
    // While the device works for the dialog, nothing in it can be changed.
    void SetBusy(bool busy);
};
