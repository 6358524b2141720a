/*
 * Builds the drive-log window: a vertical splitter with a map view above a tab widget holding the
 * trips grid with its filters, buttons and notes panel, and, for a Pelkor, the raw records grid.
 * Both grids are filled from Listing through TripTable and RecordTable and sized to their text.
 * Selecting a row starts a timer, and only when it runs out does the map load that row, so moving
 * quickly through the grid loads just the last row's map. Saving notes goes through a
 * DriveLogArchive and refills the trips grid. The year and month filters hide rows and recompute
 * the totals.
 */
#include "LoggerForm.h"
#include "MapView.h"

#include "common/LocaleFormat.h"
#include "config/PrivateFiles.h"
#include "drivelog/DriveLogArchive.h"
#include "drivelog/LogCsv.h"
#include "drivelog/LogTable.h"
#include "drivelog/TripExports.h"
#include "drivelog/TripNoteInput.h"
#include "store/LocalStore.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int DesignWidth = 800;
constexpr int DesignHeight = 600;
// About twenty trips below the map.
constexpr int TallestHeight = 960;
// Taken off the display's available height in FitHeight, leaving room for the window's title bar
// and frame.
constexpr int WindowFrameAllowance = 60;
// The map's share of the splitter in pixels; the tabs get the rest of the window's height.
constexpr int MapHeight = 350;
// How long a selection must stay put before its map loads.
constexpr int MapDelayMs = 3000;
// Added to each cell's text width; header text gets twice this.
constexpr int CellPadding = 10;
// Added to the sum of column widths in FitColumns to get the window's width.
constexpr int FrameAllowance = 40;

// Read-only grids that select one whole row at a time, with no row numbers and columns the owner
// can drag and resize.
QTableWidget* NewGrid(QWidget* parent, const QString& name)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setSectionsMovable(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    return grid;
}

int TextWidth(const QTableWidget* grid, const QString& text)
{
    return grid->fontMetrics().horizontalAdvance(text) + CellPadding;
}

// Widths from the widest text of each column, header included.
std::vector<int> ColumnWidths(const QTableWidget* grid)
{
    // Hidden columns keep width 0, so they add nothing to the sum ApplyWidths returns.
    std::vector<int> widths(size_t(grid->columnCount()), 0);
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        int& width = widths[size_t(c)];
        if (const QTableWidgetItem* header = grid->horizontalHeaderItem(c))
            width = grid->horizontalHeader()->fontMetrics().horizontalAdvance(header->text()) + 2 * CellPadding;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (const QTableWidgetItem* item = grid->item(r, c))
                width = std::max(width, TextWidth(grid, item->text()));
    }
    return widths;
}

// The trips with what follows from them (kinds, odometer), from the archive when it served the
// listing.
std::vector<ArchivedTrip> CompletedTrips(const LogListing& listing)
{
    // Equal counts are taken to mean the archive holds exactly these trips; with 3 trips and 2
    // archived ones, all 3 are built afresh from the raw trips.
    if (listing.Archived.size() == listing.Trips.size())
        return listing.Archived;
    std::vector<ArchivedTrip> trips;
    for (const LoggerDataStruct& trip : listing.Trips) {
        ArchivedTrip completed;
        completed.Serial = listing.Serial;
        completed.Trip = trip;
        trips.push_back(completed);
    }
    CompleteTrips(trips);
    return trips;
}

// Sets each column's width and returns their sum, for example 0 + 120 + 80 = 200; widths needs an
// entry for every column.
int ApplyWidths(QTableWidget* grid, const std::vector<int>& widths)
{
    int sum = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        grid->setColumnWidth(c, widths[size_t(c)]);
        sum += widths[size_t(c)];
    }
    return sum;
}

} // namespace

TLoggerForm::TLoggerForm(const LogListing& listing, QWidget* parent)
    : QDialog(parent)
    , Listing(listing)
{
    setWindowTitle(QStringLiteral("Körjournal"));
    // An ordinary top-level window with maximise and close buttons rather than a plain dialog
    // frame.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    // Everything sits in a scroll area, so a display smaller than the window's minimum can still
    // reach all of it.
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ScrollBox1);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    // The window is the columns' width plus a little: margins would hide the last column.
    contentLayout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, content);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    contentLayout->addWidget(Splitter1);

    auto* map = new TMapView(Splitter1);
    // The vendor's server may carry a certificate of the installation's own authority.
    map->TrustAuthority(Listing.MapCaFile);
    WebBrowserMac1 = map;
    WebBrowserMac1->setObjectName(QStringLiteral("WebBrowserMac1"));
    WebBrowserMac1->setMinimumHeight(200);

    TabControl1 = new QTabWidget(Splitter1);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setMinimumHeight(200);
    TabControl1->setDocumentMode(true);

    auto* tripsTab = new QWidget;
    auto* tripsLayout = new QVBoxLayout(tripsTab);
    tripsLayout->setContentsMargins(0, 0, 0, 4);
    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(4, 4, 4, 0);
    YearFilter = new QComboBox(tripsTab);
    // The first entry has no data; invalid currentData therefore means all years.
    YearFilter->addItem(tr("Alla år"));
    // One entry per year that has trips, with the year as its data.
    for (const YearTotals& year : TotalsPerYear(CompletedTrips(Listing)))
        YearFilter->addItem(QString::number(year.Year), year.Year);
    MonthFilter = new QComboBox(tripsTab);
    MonthFilter->addItem(tr("Alla månader"));
    for (int month = 1; month <= 12; ++month)
        MonthFilter->addItem(QLocale().standaloneMonthName(month), month);
    TotalsLabel = new QLabel(tripsTab);
    TotalsLabel->setObjectName(QStringLiteral("TotalsLabel"));
    filters->addWidget(new QLabel(tr("År:"), tripsTab));
    filters->addWidget(YearFilter);
    filters->addWidget(new QLabel(tr("Månad:"), tripsTab));
    filters->addWidget(MonthFilter);
    filters->addSpacing(12);
    filters->addWidget(TotalsLabel, 1);
    tripsLayout->addLayout(filters);
    StringGrid1 = NewGrid(tripsTab, QStringLiteral("StringGrid1"));
    tripsLayout->addWidget(StringGrid1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Kopiera resor till utklipp"), tripsTab);
    Button2 = new QPushButton(QStringLiteral("Visa resor i GoogleEarth"), tripsTab);
    // Disabled here and enabled nowhere in this window.
    Button2->setEnabled(false);
    ButtonSaveCsv = new QPushButton(QStringLiteral("Spara som CSV..."), tripsTab);
    ButtonExport = new QPushButton(tr("Exportera…"), tripsTab);
    buttons->setContentsMargins(4, 0, 4, 0);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(ButtonSaveCsv);
    buttons->addWidget(ButtonExport);
    buttons->addStretch();
    tripsLayout->addLayout(buttons);
    BuildNotesPanel(tripsTab);
    tripsLayout->addWidget(NotesPanel);
    TabControl1->addTab(tripsTab, QStringLiteral("Körjournal"));

    auto* recordsTab = new QWidget;
    auto* recordsLayout = new QVBoxLayout(recordsTab);
    recordsLayout->setContentsMargins(0, 0, 0, 0);
    StringGrid2 = NewGrid(recordsTab, QStringLiteral("StringGrid2"));
    recordsLayout->addWidget(StringGrid2);
    TabControl1->addTab(recordsTab, QStringLiteral("Poster"));
    // Only a Pelkor hands out its raw records.
    TabControl1->setTabVisible(1, Listing.IsPelkor);

    // Initial split for the designed height; FitHeight sets it again once the real height is
    // known.
    Splitter1->setSizes({MapHeight, DesignHeight - MapHeight});
    ScrollBox1->setWidget(content);

    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    for (QTimer* timer : {Timer1, Timer2})
        timer->setInterval(MapDelayMs);
    connect(Timer1, &QTimer::timeout, this, &TLoggerForm::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TLoggerForm::Timer2Timer);
    connect(Button1, &QPushButton::clicked, this, &TLoggerForm::Button1Click);
    connect(ButtonSaveCsv, &QPushButton::clicked, this, &TLoggerForm::ButtonSaveCsvClick);
    connect(ButtonExport, &QPushButton::clicked, this, &TLoggerForm::ButtonExportClick);
    connect(ButtonSaveNotes, &QPushButton::clicked, this, &TLoggerForm::ButtonSaveNotesClick);
    connect(YearFilter, &QComboBox::currentIndexChanged, this, &TLoggerForm::ApplyFilter);
    connect(MonthFilter, &QComboBox::currentIndexChanged, this, &TLoggerForm::ApplyFilter);
    // currentCellChanged passes the new row first; it is -1 when no cell is current, which LoadMap
    // and ShowNotes both treat as nothing to show.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        StringGrid1SelectCell(row);
        ShowNotes(row);
    });
    connect(StringGrid2, &QTableWidget::currentCellChanged, this, [this](int row) { StringGrid2SelectCell(row); });

    // Held in a member so the file question can be replaced; ButtonSaveCsvClick calls it and does
    // nothing on an empty path.
    ChooseCsvFile = [this] {
        // Opened in the home folder, not wherever the program happened to be started from.
        return QFileDialog::getSaveFileName(this, QStringLiteral("Spara resorna"),
                                            QDir::home().filePath(QStringLiteral("Körjournal.csv")),
                                            QStringLiteral("CSV-fil (*.csv)"));
    };
    // Returns the chosen path together with the format name picked from the filter list.
    ChooseExportFile = [this] {
        const std::vector<std::pair<QString, QString>> kinds = {
            {tr("GPX (*.gpx)"), QStringLiteral("gpx")},
            {tr("KML (*.kml)"), QStringLiteral("kml")},
            {tr("GeoJSON (*.geojson)"), QStringLiteral("geojson")},
            {tr("Körjournal för Skatteverket, CSV (*.csv)"), QStringLiteral("csv")},
        };
        QStringList patterns;
        for (const auto& kind : kinds)
            patterns << kind.first;
        QString chosen;
        QString path = QFileDialog::getSaveFileName(this, tr("Exportera resorna"),
                                                    QDir::home().filePath(tr("Körjournal.gpx")),
                                                    patterns.join(QStringLiteral(";;")), &chosen);
        // GPX is taken when the chosen filter matches none of the listed ones.
        QString format = QStringLiteral("gpx");
        for (const auto& kind : kinds)
            if (kind.first == chosen)
                format = kind.second;
        // Adds the extension when it is missing: "resor" saved as KML becomes "resor.kml", while
        // "resor.KML" is kept as typed.
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('.') + format, Qt::CaseInsensitive))
            path += QLatin1Char('.') + format;
        return std::pair{path, format};
    };

    // The grids are filled before FitColumns, which measures their text.
    FillGrid(StringGrid1, TripTable(Listing));
    FillGrid(StringGrid2, RecordTable(Listing));
    resize(DesignWidth, DesignHeight);
    // FitColumns sets the width against the designed height; FitHeight then sets the height for
    // the display.
    FitColumns();
    FitHeight();
    // The map shows the first trip, and the grid says which one that is.
    if (StringGrid1->rowCount() > 0) {
        // The blocker keeps this first selection from starting the map timer; LoadMap(0) below
        // loads the first map at once instead.
        const QSignalBlocker quiet(StringGrid1);
        StringGrid1->setCurrentCell(0, 0);
    }
    // With no trips LoadMap returns without loading anything.
    LoadMap(0);
    TabControl1->setCurrentIndex(0);
    ShowNotes(StringGrid1->currentRow());
    // Run last so the totals label is filled and the month filter is disabled while all years are
    // shown.
    ApplyFilter();
}

TLoggerForm::~TLoggerForm() = default;

void TLoggerForm::BuildNotesPanel(QWidget* parent)
{
    NotesPanel = new QWidget(parent);
    NotesPanel->setObjectName(QStringLiteral("NotesPanel"));
    auto* grid = new QGridLayout(NotesPanel);
    grid->setContentsMargins(4, 4, 4, 0);
    NoteType = new QComboBox(NotesPanel);
    // The empty first item stands for the device's own choice; ShowNotes sets its text for each
    // trip.
    NoteType->addItems({QString(), tr("Tjänst"), tr("Privat")});
    NoteErrand = new QLineEdit(NotesPanel);
    NoteVisited = new QLineEdit(NotesPanel);
    NoteText = new QLineEdit(NotesPanel);
    NoteOdometerStart = new QLineEdit(NotesPanel);
    NoteOdometerEnd = new QLineEdit(NotesPanel);
    ButtonSaveNotes = new QPushButton(tr("Spara resa"), NotesPanel);
    const std::vector<std::pair<QString, QWidget*>> fields = {
        {tr("Restyp:"), NoteType},
        {tr("Ärende:"), NoteErrand},
        {tr("Besökt:"), NoteVisited},
        {tr("Mätarställning start (km):"), NoteOdometerStart},
        {tr("Mätarställning slut (km):"), NoteOdometerEnd},
        {tr("Anteckning:"), NoteText},
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        // Lays the six fields out in two columns of three: i = 4 goes to row 1, label in column 2
        // and field in column 3.
        const int row = int(i % 3);
        const int column = int(i / 3) * 2;
        grid->addWidget(new QLabel(fields[i].first, NotesPanel), row, column);
        grid->addWidget(fields[i].second, row, column + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Row 3 lies below both columns; the button sits at the right of the second field column.
    grid->addWidget(ButtonSaveNotes, 3, 3, Qt::AlignRight);
    // Notes are kept in the archive: a listing without it has nowhere to keep them.
    NotesPanel->setVisible(!Listing.Archived.empty());
}

void TLoggerForm::ShowNotes(int row)
{
    // Notes can be edited only for a row that has an archived trip; row -1 or a listing without an
    // archive disables the panel.
    const bool editable = row >= 0 && size_t(row) < Listing.Archived.size();
    NotesPanel->setEnabled(editable);
    if (!editable)
        return;
    const ArchivedTrip& trip = Listing.Archived[size_t(row)];
    const QString device = LogTravelText(trip.DeviceTravelType);
    // The device's own choice stays in view beside the owner's.
    NoteType->setItemText(0, tr("Enhetens val (%1)").arg(device.isEmpty() ? LogTravelText(LogTravel::Auto) : device));
    // Business selects item 1, Private item 2, and anything else the device's own choice.
    NoteType->setCurrentIndex(trip.Notes.TravelType == LogTravel::Business ? 1
                              : trip.Notes.TravelType == LogTravel::Private ? 2
                                                                             : 0);
    NoteErrand->setText(trip.Notes.Errand);
    NoteVisited->setText(trip.Notes.Visited);
    NoteText->setText(trip.Notes.Note);
    const auto reading = [](QLineEdit* field, const std::optional<double>& entered, const std::optional<double>& carried) {
        // Readings are shown with no decimals.
        field->setText(entered ? FormatFixed(*entered, 0) : QString());
        // What follows from earlier readings shows until the owner types another.
        field->setPlaceholderText(carried ? FormatFixed(*carried, 0) : QString());
    };
    reading(NoteOdometerStart, trip.Notes.OdometerStartKm, trip.OdometerStartKm);
    reading(NoteOdometerEnd, trip.Notes.OdometerEndKm, trip.OdometerEndKm);
}

void TLoggerForm::ButtonSaveNotesClick()
{
    const int row = StringGrid1->currentRow();
    if (row < 0 || size_t(row) >= Listing.Archived.size())
        return;
    TripNoteChanges changes;
    // The order matches NoteType's items: device's choice, business, private.
    const QString types[] = {QStringLiteral("enheten"), QStringLiteral("tjänst"), QStringLiteral("privat")};
    // The clamp turns a current index of -1 into the device's choice.
    changes.TravelType = types[std::clamp(NoteType->currentIndex(), 0, 2)];
    changes.Errand = NoteErrand->text();
    changes.Visited = NoteVisited->text();
    changes.Note = NoteText->text();
    changes.OdometerStart = NoteOdometerStart->text();
    changes.OdometerEnd = NoteOdometerEnd->text();
    // A copy of the trip's notes, which ApplyNoteChanges edits before they are saved.
    TripNotes notes = Listing.Archived[size_t(row)].Notes;
    QString error;
    // The store and archive are made on the first save and kept for later ones.
    if (!Archive) {
        Store = std::make_unique<LocalStore>();
        Archive = std::make_unique<DriveLogArchive>(*Store);
    }
    std::vector<ArchivedTrip> trips;
    // Each step runs only if the one before succeeded, and error holds the reason of the step that
    // failed.
    const bool saved = ApplyNoteChanges(changes, notes, error) && Archive->Ready(error)
                       && Archive->SaveNotes(Listing.Archived[size_t(row)].Id, notes, error)
                       && Archive->Trips(trips, error, Listing.Serial);
    if (!saved) {
        QMessageBox::warning(this, QStringLiteral("Körjournal"), tr("Resan sparades inte: %1").arg(error));
        return;
    }
    // A re-read with a different number of trips leaves the archived trips as they were.
    if (trips.size() == Listing.Trips.size())
        Listing.Archived = std::move(trips);
    RefillTrips();
    StringGrid1->setCurrentCell(row, 0);
}

void TLoggerForm::RefillTrips()
{
    // The blocker keeps the refill from restarting the map timer; the current row is read first
    // and restored after the grid is refilled.
    const QSignalBlocker quiet(StringGrid1);
    const int row = StringGrid1->currentRow();
    FillGrid(StringGrid1, TripTable(Listing));
    FitColumns();
    StringGrid1->setCurrentCell(row, 0);
    ShowNotes(row);
    ApplyFilter();
}

TripPeriod TLoggerForm::ChosenPeriod() const
{
    TripPeriod period;
    // Only the year filter's real entries carry data; "Alla år" leaves period.Year unset.
    if (YearFilter->currentData().isValid())
        period.Year = YearFilter->currentData().toInt();
    // A month counts only together with a year: 2023 with the third month gives that month of
    // 2023, while all years ignores the month filter.
    if (period.Year && MonthFilter->currentData().isValid())
        period.Month = MonthFilter->currentData().toInt();
    return period;
}

void TLoggerForm::ApplyFilter()
{
    // The month filter is disabled while all years are shown.
    MonthFilter->setEnabled(YearFilter->currentData().isValid());
    const TripPeriod period = ChosenPeriod();
    // Grid row n is hidden unless trip n starts inside the period.
    for (size_t row = 0; row < Listing.Trips.size(); ++row)
        StringGrid1->setRowHidden(int(row), !period.Contains(Listing.Trips[row].StartTid));
    QStringList lines;
    // One entry per year that has trips in the period, with business and private kilometres to one
    // decimal.
    for (const YearTotals& year : TotalsPerYear(TripsIn(CompletedTrips(Listing), period)))
        lines << tr("%1: tjänst %2 km, privat %3 km")
                     .arg(year.Year)
                     .arg(FormatFixed(year.BusinessKm, 1), FormatFixed(year.PrivateKm, 1));
    // Left empty when the period holds no trips.
    TotalsLabel->setText(lines.isEmpty() ? QString() : tr("Summa %1").arg(lines.join(QStringLiteral("; "))));
}

void TLoggerForm::ButtonExportClick()
{
    // Without a chooser the path is empty and nothing is exported.
    const auto [path, formatName] = ChooseExportFile ? ChooseExportFile() : std::pair<QString, QString>();
    const std::optional<TripExportFormat> format = TripExportFormatNamed(formatName);
    // Also stops on a format name that TripExportFormatNamed does not know.
    if (path.isEmpty() || !format)
        return;
    // What the grid shows is what is exported; the file is readable by the owner only.
    QString error;
    // ListingIn restricts the listing to the chosen year and month.
    if (!PrivateFiles::Write(path, ExportTrips(ListingIn(Listing, ChosenPeriod()), *format), error))
        QMessageBox::warning(this, QStringLiteral("Körjournal"), tr("Kunde inte exportera resorna: %1").arg(error));
}

void TLoggerForm::FitHeight()
{
    // Taller than designed where the display allows, so the grid shows more than a handful of
    // trips below the map; the designed height stays the smallest.
    const QScreen* display = parentWidget() != nullptr ? parentWidget()->screen() : screen();
    if (display == nullptr)
        return;
    // With 1080 pixels available the room is 1020 and the height clamps to 960; with 700 the room
    // is 640 and the height becomes 600.
    const int room = display->availableGeometry().height() - WindowFrameAllowance;
    resize(width(), std::clamp(room, DesignHeight, TallestHeight));
    // The map keeps its 350 pixels and the tabs take the rest of the new height.
    Splitter1->setSizes({MapHeight, height() - MapHeight});
}

void TLoggerForm::FillGrid(QTableWidget* grid, const LogTable& table)
{
    // The column count is set before the labels so that every header gets one.
    grid->setColumnCount(int(table.Headers.size()));
    grid->setHorizontalHeaderLabels(table.Headers);
    grid->setRowCount(int(table.Rows.size()));
    // A row with fewer cells than headers leaves its last cells without items.
    for (size_t r = 0; r < table.Rows.size(); ++r)
        for (qsizetype c = 0; c < table.Rows[r].size(); ++c)
            grid->setItem(int(r), int(c), new QTableWidgetItem(table.Rows[r][c]));
    // Columns beyond the end of Shown keep their hidden state as it was.
    for (size_t c = 0; c < table.Shown.size(); ++c)
        grid->setColumnHidden(int(c), !table.Shown[c]);
}

void TLoggerForm::FitColumns()
{
    std::vector<int> trips = ColumnWidths(StringGrid1);
    // The two times share one width, and so do the two places.
    for (const auto& [a, b] : {std::pair{TripColumn::StartTime, TripColumn::EndTime},
                               std::pair{TripColumn::StartPlace, TripColumn::EndPlace}})
        trips[size_t(a)] = trips[size_t(b)] = std::max(trips[size_t(a)], trips[size_t(b)]);
    const int tripsWidth = ApplyWidths(StringGrid1, trips);
    // The records grid is measured only for a Pelkor, the only listing whose records tab is
    // visible.
    const int recordsWidth = Listing.IsPelkor ? ApplyWidths(StringGrid2, ColumnWidths(StringGrid2)) : 0;
    // Never wider than the display: the grids scroll sideways instead, and the window keeps its
    // buttons and fields in view.
    const QScreen* display = parentWidget() != nullptr ? parentWidget()->screen() : screen();
    const int room = display != nullptr ? display->availableGeometry().width() : DesignWidth;
    // Columns summing to 700 give a 740-pixel window; a display 600 pixels wide caps it at 600.
    resize(std::min(std::max(tripsWidth, recordsWidth) + FrameAllowance, room), height());
    // The window can never be narrower than the width just fitted, nor lower than the designed
    // height.
    MinWidth = width();
    MinHeight = DesignHeight;
    setMinimumSize(MinWidth, MinHeight);
}

void TLoggerForm::LoadMap(int trip)
{
    if (trip < 0 || size_t(trip) >= Listing.Trips.size())
        return;
    // LoadMap loads the map of one trip, addressed by its index in Listing.Trips.
    WebBrowserMac1->setUrl(QUrl(TripMapUrl(Listing.MapServer, Listing.Trips[size_t(trip)])));
}

void TLoggerForm::LoadMap2(int record)
{
    if (record < 0 || size_t(record) >= Listing.Records.size())
        return;
    WebBrowserMac1->setUrl(QUrl(RecordMapUrl(Listing.MapServer, Listing.Records[size_t(record)])));
}

void TLoggerForm::StringGrid1SelectCell(int row)
{
    // MapRow is shared by both grids; stopping the other grid's timer leaves only the latest
    // selection to load.
    MapRow = row;
    Timer2->stop();
    // Restarting resets the wait, so the map loads three seconds after the last move.
    Timer1->start(MapDelayMs);
}

void TLoggerForm::StringGrid2SelectCell(int row)
{
    MapRow = row;
    Timer1->stop();
    Timer2->start(MapDelayMs);
}

void TLoggerForm::Timer1Timer()
{
    // Stopped first, so each selection loads its map once.
    Timer1->stop();
    LoadMap(MapRow);
}

void TLoggerForm::Timer2Timer()
{
    Timer2->stop();
    LoadMap2(MapRow);
}

void TLoggerForm::Button1Click()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard == nullptr)
        return;
    // Copies every trip, including rows the filters hide.
    clipboard->setText(TripsClipboardText(TripTable(Listing)));
}

void TLoggerForm::ButtonSaveCsvClick()
{
    const QString path = ChooseCsvFile ? ChooseCsvFile() : QString();
    if (path.isEmpty())
        return;
    // The trips say where the owner has been: readable by the owner only, as from the command line.
    QString error;
    // Writes every trip, not just the filtered ones; error holds the reason when the write fails.
    if (!PrivateFiles::Write(path, TripsCsv(Listing), error))
        QMessageBox::warning(this, QStringLiteral("Körjournal"), QStringLiteral("Kunde inte spara resorna: %1").arg(error));
}
