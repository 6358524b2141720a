#include "LoggerForm.h"
#include "MapView.h"

#include "config/PrivateFiles.h"
#include "drivelog/LogCsv.h"
#include "drivelog/LogTable.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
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
constexpr int WindowFrameAllowance = 60;
constexpr int MapHeight = 350;
constexpr int MapDelayMs = 3000;
constexpr int CellPadding = 10;
constexpr int FrameAllowance = 40;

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
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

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
    StringGrid1 = NewGrid(tripsTab, QStringLiteral("StringGrid1"));
    tripsLayout->addWidget(StringGrid1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Kopiera resor till utklipp"), tripsTab);
    Button2 = new QPushButton(QStringLiteral("Visa resor i GoogleEarth"), tripsTab);
    Button2->setEnabled(false);
    ButtonSaveCsv = new QPushButton(QStringLiteral("Spara som CSV..."), tripsTab);
    buttons->setContentsMargins(4, 0, 4, 0);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(ButtonSaveCsv);
    buttons->addStretch();
    tripsLayout->addLayout(buttons);
    TabControl1->addTab(tripsTab, QStringLiteral("Körjournal"));

    auto* recordsTab = new QWidget;
    auto* recordsLayout = new QVBoxLayout(recordsTab);
    recordsLayout->setContentsMargins(0, 0, 0, 0);
    StringGrid2 = NewGrid(recordsTab, QStringLiteral("StringGrid2"));
    recordsLayout->addWidget(StringGrid2);
    TabControl1->addTab(recordsTab, QStringLiteral("Poster"));
    // Only a Pelkor hands out its raw records.
    TabControl1->setTabVisible(1, Listing.IsPelkor);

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
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row) { StringGrid1SelectCell(row); });
    connect(StringGrid2, &QTableWidget::currentCellChanged, this, [this](int row) { StringGrid2SelectCell(row); });

    ChooseCsvFile = [this] {
        // Opened in the home folder, not wherever the program happened to be started from.
        return QFileDialog::getSaveFileName(this, QStringLiteral("Spara resorna"),
                                            QDir::home().filePath(QStringLiteral("Körjournal.csv")),
                                            QStringLiteral("CSV-fil (*.csv)"));
    };

    FillGrid(StringGrid1, TripTable(Listing));
    FillGrid(StringGrid2, RecordTable(Listing));
    resize(DesignWidth, DesignHeight);
    FitColumns();
    FitHeight();
    // The map shows the first trip, and the grid says which one that is.
    if (StringGrid1->rowCount() > 0) {
        const QSignalBlocker quiet(StringGrid1);
        StringGrid1->setCurrentCell(0, 0);
    }
    LoadMap(0);
    TabControl1->setCurrentIndex(0);
}

void TLoggerForm::FitHeight()
{
    // Taller than designed where the display allows, so the grid shows more than a handful of
    // trips below the map; the designed height stays the smallest.
    const QScreen* display = parentWidget() != nullptr ? parentWidget()->screen() : screen();
    if (display == nullptr)
        return;
    const int room = display->availableGeometry().height() - WindowFrameAllowance;
    resize(width(), std::clamp(room, DesignHeight, TallestHeight));
    Splitter1->setSizes({MapHeight, height() - MapHeight});
}

void TLoggerForm::FillGrid(QTableWidget* grid, const LogTable& table)
{
    grid->setColumnCount(int(table.Headers.size()));
    grid->setHorizontalHeaderLabels(table.Headers);
    grid->setRowCount(int(table.Rows.size()));
    for (size_t r = 0; r < table.Rows.size(); ++r)
        for (qsizetype c = 0; c < table.Rows[r].size(); ++c)
            grid->setItem(int(r), int(c), new QTableWidgetItem(table.Rows[r][c]));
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
    const int recordsWidth = Listing.IsPelkor ? ApplyWidths(StringGrid2, ColumnWidths(StringGrid2)) : 0;
    resize(std::max(tripsWidth, recordsWidth) + FrameAllowance, height());
    MinWidth = width();
    MinHeight = DesignHeight;
    setMinimumSize(MinWidth, MinHeight);
}

void TLoggerForm::LoadMap(int trip)
{
    if (trip < 0 || size_t(trip) >= Listing.Trips.size())
        return;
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
    MapRow = row;
    Timer2->stop();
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
    clipboard->setText(TripsClipboardText(TripTable(Listing)));
}

void TLoggerForm::ButtonSaveCsvClick()
{
    const QString path = ChooseCsvFile ? ChooseCsvFile() : QString();
    if (path.isEmpty())
        return;
    // The trips say where the owner has been: readable by the owner only, as from the command line.
    QString error;
    if (!PrivateFiles::Write(path, TripsCsv(Listing), error))
        QMessageBox::warning(this, QStringLiteral("Körjournal"), QStringLiteral("Kunde inte spara resorna: %1").arg(error));
}
