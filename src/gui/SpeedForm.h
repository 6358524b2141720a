#pragma once

#include <QDialog>

#include <array>

class PelkorSettingsEditor;
class QCheckBox;
class QSpinBox;

// "Eget färgschema": the own colour scheme, ten speed-limit rows of yellow and red thresholds and
// whether the speeding sound plays. Loaded from the editor; written back only on "OK".
class TSpeedForm : public QDialog {
    Q_OBJECT
public:
    explicit TSpeedForm(PelkorSettingsEditor& editor, QWidget* parent = nullptr);

    // Copies the rows into the editor (after "OK").
    void CopyBack();

    std::array<QSpinBox*, 10> Yellow{};
    std::array<QSpinBox*, 10> Red{};
    std::array<QCheckBox*, 10> Sound{};

private:
    PelkorSettingsEditor& Editor;
    void UpdateSpeedForm();
};
