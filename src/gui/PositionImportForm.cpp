/*
 * Shows an import plan for points read from a file. Replan asks PlanImport for a plan built from
 * the read points, the device's records, the database and the rules. Fill then rebuilds the table,
 * the map dots, the summary and the Save button from that plan. Changing a tick fires itemChanged,
 * and ChoiceChanged gathers all ticked numbers into Rules.chosen and replans, so every choice goes
 * back through PlanImport. Filling blocks the itemChanged signals that Fill itself causes.
 */
#include "PositionImportForm.h"

#include "PointsMap.h"

#include "database/Bearing.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column order of the table; ColumnCount is the number of columns, not a column.
enum ColumnIndex { Number, Name, Latitude, Longitude, Speed, Direction, Outcome, ColumnCount };

const QColor NewColour(0x2e, 0x9e, 0x44);
const QColor SkippedColour(0xc8, 0x32, 0x32);
const QColor DeviceColour(0x2f, 0x6f, 0xd0);

// Cells are read-only; the only thing a user can change is the tick on a number cell.
QTableWidgetItem* Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

TPositionImportForm::TPositionImportForm(const QString& fileName, ImportedPoints read, const std::vector<FileRecord>& device,
                                         const CameraCache* database, ImportRules rules, QWidget* parent)
    : QDialog(parent)
    , Read(std::move(read))
    , Device(device)
    , Database(database)
    , Rules(std::move(rules))
{
    setWindowTitle(tr("Importera egna positioner från %1").arg(fileName));
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    columns->addLayout(left, 3);
    Summary = new QLabel(this);
    Summary->setWordWrap(true);
    left->addWidget(Summary);
    Table = new QTableWidget(0, ColumnCount, this);
    Table->setHorizontalHeaderLabels(
        {tr("Nr"), tr("Namn"), tr("Latitud"), tr("Longitud"), tr("Hastighet"), tr("Riktning"), tr("Resultat")});
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    left->addWidget(Table, 1);
    auto* legend = new QLabel(tr("På kartan: <span style='color:#2e9e44'>●</span> nya, <span style='color:#c83232'>●</span> hoppas över, "
                                 "<span style='color:#2f6fd0'>●</span> enhetens egna"),
                              this);
    left->addWidget(legend);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    CancelButton = new QPushButton(tr("Avbryt"), this);
    SaveButton = new QPushButton(tr("Spara"), this);
    buttons->addWidget(CancelButton);
    buttons->addWidget(SaveButton);
    left->addLayout(buttons);
    Map = new TPointsMap(this);
    columns->addWidget(Map, 2);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(SaveButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(Table, &QTableWidget::itemChanged, this, &TPositionImportForm::ChoiceChanged);
    resize(1400, 700);
    Replan();
}

void TPositionImportForm::Replan()
{
    // A full replan on each call; the table is then rebuilt from scratch rather than patched.
    Current = PlanImport(Read, Device, Database, Rules);
    Fill();
}

void TPositionImportForm::Fill()
{
    // Set while rows are built, so itemChanged from the new items returns early in ChoiceChanged
    // instead of replanning in a loop.
    Filling = true;
    Table->setRowCount(0);
    std::vector<TPointsMap::Dot> dots;
    for (const FileRecord& record : Device) {
        // A device record that Pic32ToFloat cannot convert is left off the map. Device dots are
        // passed with framing false, so they never widen the frame.
        try {
            dots.push_back({Pic32ToFloat(record.Latitude), Pic32ToFloat(record.Longitude), DeviceColour, false});
        } catch (const Pic32Error&) {
            continue;
        }
    }
    const QLocale locale;
    auto addRow = [&](const ImportedPoint* point, int number, const QString& name, const QString& outcome, bool chosen) {
        const int row = Table->rowCount();
        Table->insertRow(row);
        // The number is stored as display data rather than text, so sortItems orders it
        // numerically (2 before 10).
        QTableWidgetItem* numberItem = Cell(QString());
        numberItem->setData(Qt::DisplayRole, number);
        // Only planned points get a tick and coordinates. Unread entries have no checkable flag,
        // which is how ChoiceChanged skips them.
        if (point != nullptr) {
            numberItem->setFlags(numberItem->flags() | Qt::ItemIsUserCheckable);
            numberItem->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
            // The number is repeated under UserRole for ChoiceChanged to read back.
            numberItem->setData(Qt::UserRole, number);
            Table->setItem(row, Latitude, Cell(locale.toString(point->lat, 'f', 5)));
            Table->setItem(row, Longitude, Cell(locale.toString(point->lon, 'f', 5)));
            Table->setItem(row, Speed, Cell(point->speed > 0 ? QString::number(point->speed) : QString()));
            Table->setItem(row, Direction, Cell(point->bearing != 0 ? BearingBitsToName(point->bearing) : QString()));
        }
        Table->setItem(row, Number, numberItem);
        Table->setItem(row, Name, Cell(name));
        // An empty reason means a new position, shown in green; any reason is shown in red.
        QTableWidgetItem* outcomeItem = Cell(outcome.isEmpty() ? tr("Ny position") : outcome);
        outcomeItem->setForeground(outcome.isEmpty() ? NewColour : SkippedColour);
        Table->setItem(row, Outcome, outcomeItem);
    };
    for (const PlannedPoint& planned : Current.points) {
        // A row stays ticked unless its verdict is NotChosen, so points skipped for other reasons
        // still keep their tick.
        addRow(&planned.point, planned.point.number, planned.point.name, planned.reason, planned.verdict != PointVerdict::NotChosen);
        // Only New points are green on the map, and every other verdict is red. These dots keep
        // the default framing, so they set the map's frame.
        dots.push_back({planned.point.lat, planned.point.lon, planned.verdict == PointVerdict::New ? NewColour : SkippedColour});
    }
    for (const SkippedPoint& skipped : Current.unread)
        addRow(nullptr, skipped.number, skipped.name, skipped.reason, false);
    Table->sortItems(Number);
    Table->resizeColumnsToContents();
    Map->SetDots(std::move(dots));
    const QStringList lines = Current.Summary();
    // Only the first and last summary lines are shown.
    Summary->setText(lines.first() + QLatin1Char('\n') + lines.last());
    // Save needs at least one point with the New verdict.
    SaveButton->setEnabled(Current.Count(PointVerdict::New) > 0);
    Filling = false;
}

void TPositionImportForm::ChoiceChanged()
{
    if (Filling)
        return;
    // Rebuilt from every row's tick each time, not from the changed item alone.
    std::set<int> chosen;
    for (int row = 0; row < Table->rowCount(); ++row) {
        const QTableWidgetItem* item = Table->item(row, Number);
        if (item != nullptr && (item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked)
            chosen.insert(item->data(Qt::UserRole).toInt());
    }
    Rules.chosen = chosen;
    Replan();
}
