/*
 * Feeds a four-point CSV through ReadCsv into the import form and checks each row's outcome text
 * in column 6, the summary line, the save button and the plan the form would carry out. A device
 * list holding one record at the third point's coordinates makes that point a known position. The
 * second point lies next to the first, and the fourth has latitude 95. Unticking a row's column-0
 * box takes it out of the plan and makes the form judge the remaining rows again.
 */
#include "PositionImportForm.h"

#include "cameras/PositionReaders.h"
#include "database/RecordConversions.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// The import list: one row per point of the file with what becomes of it, the owner's ticks
// deciding which go in, and "Spara" only when something new would.
class PositionImportFormTest : public QObject {
    Q_OBJECT

    static ImportedPoints File()
    {
        return ReadCsv("lat;lon;hastighet;riktning;namn\n"
                       "57,70;11,97;50;NE;Första\n"
                       "57,70001;11,97001;50;NE;Dubblett\n"
                       "58,10;12,40;70;S;Andra\n"
                       "95;12;70;S;Utanför\n");
    }

    // Column 6 holds the outcome text; QTableWidget::item returns null for a cell without an item,
    // so the row must have been filled.
    static QString Outcome(const TPositionImportForm& form, int row) { return form.Table->item(row, 6)->text(); }

private slots:
    void listsEveryPointWithItsOutcome()
    {
        // The device already holds a position at the file's third point, so that point is reported
        // as existing and not as new.
        const std::vector<FileRecord> device{KameraPosToFileRecord(KameraPos{58.1f, 12.4f, 70, 0x24})};
        TPositionImportForm form(QStringLiteral("punkter.csv"), File(), device, nullptr, ImportRules{});
        QCOMPARE(form.Table->rowCount(), 4);
        QCOMPARE(Outcome(form, 0), QStringLiteral("Ny position"));
        QCOMPARE(Outcome(form, 1), QStringLiteral("samma plats och riktning som en tidigare punkt i filen"));
        QCOMPARE(Outcome(form, 2), QStringLiteral("finns redan bland enhetens egna positioner"));
        QCOMPARE(Outcome(form, 3), QStringLiteral("positionen ligger utanför jordklotet"));
        QVERIFY(form.Summary->text().startsWith(QStringLiteral("Punkter i filen: 4, nya positioner: 1, hoppas över: 3")));
        QVERIFY(form.SaveButton->isEnabled());
        // Of the four points only the first is new, which matches the count of 1 in the summary.
        QCOMPARE(form.Plan().NewPoints().size(), std::size_t(1));
    }

    void theOwnersTicksDecideWhatGoesIn()
    {
        TPositionImportForm form(QStringLiteral("punkter.csv"), File(), {}, nullptr, ImportRules{});
        // Without the first, its neighbour is no longer a duplicate.
        form.Table->item(0, 0)->setCheckState(Qt::Unchecked);
        QCOMPARE(Outcome(form, 0), QStringLiteral("inte vald"));
        QCOMPARE(Outcome(form, 1), QStringLiteral("Ny position"));
        // After rows 1 and 2 are also unticked, only row 3 is left, and it lies outside the globe;
        // nothing new remains, so saving turns off.
        for (int row : {1, 2})
            form.Table->item(row, 0)->setCheckState(Qt::Unchecked);
        QVERIFY(!form.SaveButton->isEnabled());
        QVERIFY(form.Plan().NewPoints().empty());
    }
};

QTEST_MAIN(PositionImportFormTest)
#include "PositionImportFormTest.moc"
