/*
 * Lets the user pick a file of positions, reads it in one of the supported formats, and shows the
 * points in an import dialog. Only the points that dialog accepts as new are added at the end of
 * the device's personal list.
 */
#include "CamForm.h"

#include "PositionImportForm.h"

#include "cameras/PositionReaders.h"
#include "device/VigilnavPelkor.h"
#include "flows/PositionsFlow.h"
#include "seams/ReportSink.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

void TCamForm::ImportClick()
{
    if (ab == nullptr)
        return;
    // An empty path means the file dialog was cancelled.
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Importera positioner"), QString(),
        tr("Positioner (*.gpx *.csv *.kml *.geojson *.json *.osm *.Vigilnav);;Alla filer (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, windowTitle(), tr("Kan inte läsa %1: %2").arg(path, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    // The format is taken from both the path and the content; when none is found, the file is
    // reported as unknown without being parsed.
    const std::optional<PositionFormat> format = FormatOf(path, bytes);
    const ImportedPoints read = format ? ReadPositions(bytes, *format) : ImportedPoints{};
    if (!format || !read.error.isEmpty()) {
        QMessageBox::warning(this, windowTitle(),
                             tr("Kan inte läsa %1: %2").arg(path, format ? read.error : tr("filens format är okänt")));
        return;
    }
    ImportRules rules;
    // The import dialog is told how many positions still fit.
    rules.capacity = PositionsFlow::PersonalRoom(*ab);
    // The camera file is passed only once it has been fetched, and null otherwise.
    TPositionImportForm form(QFileInfo(path).fileName(), read, ab->Catalogues.PersonalCamList, db.Empty() ? nullptr : &db, rules, this);
    if (form.exec() != QDialog::Accepted)
        return;
    std::vector<FileRecord> records;
    // Only the points the plan marks as new become records.
    for (const ImportedPoint& point : form.Plan().NewPoints())
        records.push_back(PositionRecordOf(point));
    AddPositions(records);
    Sink.Log(tr("Importerade positioner från %1: %2 st; de skrivs till enheten med databasen").arg(path).arg(records.size()));
}

void TCamForm::AddPositions(const std::vector<FileRecord>& records)
{
    if (records.empty())
        return;
    DeviceCatalogues& lists = ab->Catalogues;
    // The old count is the index of the first new record: with 4 positions, the records start at
    // index 4 and the index box shows 5.
    const int first = lists.NumPC;
    lists.PersonalCamList.insert(lists.PersonalCamList.end(), records.begin(), records.end());
    lists.NumPC = static_cast<int32_t>(lists.PersonalCamList.size());
    lists.PersonalCamListUsed = true;
    Label2->setText(QString::number(lists.NumPC));
    // Imported positions are meant for the device: they stay in it at the update.
    RadioButton1->setChecked(true);
    {
        // Blocked so that ShowPersonalCam runs only once, below, with Radio.
        const QSignalBlocker quiet(SpinBox2);
        SpinBox2->setRange(1, lists.NumPC);
        SpinBox2->setValue(first + 1);
    }
    ShowPersonalCam(first, true);
}
