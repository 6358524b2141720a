#pragma once

#include <QDialog>

class EditorWidgets;
class QPushButton;
class VigilnavSettingsEditor;

// The Vigilnav settings editor: the controls of the flash header record that the model has.
class TVigilnavSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TVigilnavSettingsForm(VigilnavSettingsEditor& editor, QWidget* parent = nullptr);

    QPushButton* Button_Save;
    QPushButton* Button_Cancel;
    EditorWidgets* Controls;
};
