#pragma once

#include "cameras/ImportPlan.h"

#include <QDialog>

class CameraCache;
class QLabel;
class QPushButton;
class QTableWidget;
class TPointsMap;

// The points of a file the owner brings, before they join the personal positions: one row per
// point with what becomes of it and why, the new ones on a map beside the device's own. The owner
// may leave points out by their tick; "Spara" takes the new ones, nothing is written before.
class TPositionImportForm : public QDialog {
    Q_OBJECT
public:
    TPositionImportForm(const QString& fileName, ImportedPoints read, const std::vector<FileRecord>& device,
                        const CameraCache* database, ImportRules rules, QWidget* parent = nullptr);

    const ImportPlan& Plan() const { return Current; }

    QTableWidget* Table;
    QLabel* Summary;
    TPointsMap* Map;
    QPushButton* SaveButton;
    QPushButton* CancelButton;

private:
    void Replan();
    void Fill();
    void ChoiceChanged();

    ImportedPoints Read;
    std::vector<FileRecord> Device; // the device's positions, as they were when the file was opened
    const CameraCache* Database;
    ImportRules Rules;
    ImportPlan Current;
    bool Filling = false;
};
