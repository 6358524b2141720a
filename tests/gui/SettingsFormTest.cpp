/*
 * Builds settings forms over editor objects filled from a zeroed record with factory settings
 * applied, then changes controls and checks how the save button, the dependent controls, the tabs
 * and the editor values respond. The editor is the shared state: the form reads it when it is
 * built and writes each control change back, so a test can check both widgets and editor fields.
 * Question boxes are answered by a polling timer, because the click that opens one does not return
 * until the box closes. The last slot drives the main window against an emulated device and
 * compares the device memory before and after.
 */
#include "../flows/DemoPelkor.h"
#include "RecordingSink.h"

#include "EditorWidgets.h"
#include "MainUnit.h"
#include "SettingsForm.h"
#include "VigilnavSettingsForm.h"

#include "settings/FactorySettings.h"
#include "settings/PelkorSettingsEditor.h"
#include "settings/VigilnavSettingsEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <cstring>

namespace {

using P = PelkorSettingsEditor;

// The record is zeroed before the factory settings are applied, so any field that call leaves
// alone starts at 0. Every test takes a fresh copy.
EEPROM_data Factory()
{
    EEPROM_data ee;
    std::memset(&ee, 0, sizeof ee);
    ApplyFactorySettings(ee, {true, true, true, true, true, true}, false, QDateTime::currentDateTime(), 1234);
    return ee;
}

// Looks up the widget the form built for an editor id and casts it; qobject_cast yields null when
// the widget is of another type.
template <class W>
W* Control(TSettingsForm& form, int id)
{
    return qobject_cast<W*>(form.Controls->Widget(id));
}

// Answers the next question box with the given button, once, noting its buttons and default.
class QuestionAnswer : public QObject {
public:
    // Polls every 20 ms for an active modal message box. On the first one found, it stops, records
    // whether No was the default and clicks the chosen button. It must exist before the click that
    // opens the box.
    explicit QuestionAnswer(QMessageBox::StandardButton answerWith)
        : answer(answerWith)
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            timer.stop();
            defaultWasNo = box->defaultButton() == box->button(QMessageBox::No);
            box->button(answer)->click();
        });
        timer.start();
    }
    // True once a box has been answered, since the timer stops only at that point.
    bool answered() const { return !timer.isActive(); }
    bool defaultWasNo = false;

private:
    QMessageBox::StandardButton answer;
    QTimer timer;
};

} // namespace

class SettingsFormTest : public QObject {
    Q_OBJECT
    RecordingSink sink;

private slots:
    void saveFollowsTheReceiverRules()
    {
        P editor;
        // The three flags decide which tabs the form builds, here six. The receiver reports 19200
        // baud and the given identity text, and that receiver limits the rates offered.
        editor.UpdateFormWithSettings(Factory(), true, true, false, 1000, 19200, QStringLiteral("AXN_1.10 0003 "));
        TSettingsForm form(editor, sink);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.PageControl->count(), 6); // no WiFi tab
        QCOMPARE(form.Label_GpsInfo->text(), QStringLiteral("AXN_1.10 0003 "));
        auto* baud = Control<QComboBox>(form, P::GpsRate);
        auto* rate = Control<QComboBox>(form, P::GpsUpdate);
        QCOMPARE(baud->currentText(), QStringLiteral("19200"));
        QVERIFY(!form.Button_Save->isEnabled());
        // Moving to an index the receiver refuses disables saving at once, so the check runs on
        // each change and not only when saving.
        baud->setCurrentIndex(3); // 57600: not with this receiver
        QVERIFY(!form.Button_Save->isEnabled());
        // Index 2 is accepted, and the editor's wanted baud follows the combo right away, giving
        // the 38400 read back below.
        baud->setCurrentIndex(2);
        QVERIFY(form.Button_Save->isEnabled());
        // Index 4 of the update combo is refused; index 3 gives the 200 read back from
        // Wanted_GpsRate.
        rate->setCurrentIndex(4);
        QVERIFY(!form.Button_Save->isEnabled());
        rate->setCurrentIndex(3);
        QVERIFY(form.Button_Save->isEnabled());
        QCOMPARE(editor.Wanted_GpsBaud, 38400);
        QCOMPARE(editor.Wanted_GpsRate, 200);

        auto* volts = qobject_cast<QDoubleSpinBox*>(form.Controls->Widget(P::TriggerVolt));
        // The two logger values are set first, so only the voltage differs between the two save
        // checks that follow.
        Control<QSpinBox>(form, P::MinLogMoving)->setValue(40);
        Control<QSpinBox>(form, P::SecondsTriggerLogger)->setValue(8);
        volts->setValue(4.8);
        QVERIFY(!form.Button_Save->isEnabled());
        volts->setValue(5.0);
        QVERIFY(form.Button_Save->isEnabled());
    }

    void dependentControlsAndTheOwnScheme()
    {
        P editor;
        // The first two flags false and the third true give five tabs, as checked next.
        editor.UpdateFormWithSettings(Factory(), false, false, true, 1000, 9600, QString());
        TSettingsForm form(editor, sink);
        QCOMPARE(form.PageControl->count(), 5); // no camera or logbook tab, a WiFi tab
        auto* always = Control<QCheckBox>(form, P::AlwaysShowNewLimit);
        QVERIFY(!form.Controls->Widget(P::NewLimitMs)->isEnabled());
        QVERIFY(!form.Controls->Widget(P::NewLimitColour)->isEnabled());
        // Ticking the box enables the time control and the colour control with its label, but
        // LookAhead stays disabled.
        always->setChecked(true);
        QVERIFY(form.Controls->Widget(P::NewLimitMs)->isEnabled());
        QVERIFY(form.Controls->Label(P::NewLimitColour)->isEnabled());
        QVERIFY(!form.Controls->Widget(P::LookAhead)->isEnabled());
        QVERIFY(!form.Button_OwnScheme->isEnabled());
        auto* scheme = Control<QGroupBox>(form, P::Scheme);
        // Selects the own-scheme radio by its index among the group's radio buttons, which enables
        // the button that edits that scheme.
        scheme->findChildren<QRadioButton*>().at(P::OwnScheme)->setChecked(true);
        QVERIFY(form.Button_OwnScheme->isEnabled());
        QVERIFY(!form.Button_Play->isEnabled());
        // Play stays disabled at the starting selection and becomes enabled once index 5 is
        // chosen.
        form.ComboBox_TestSound->setCurrentIndex(5);
        QVERIFY(form.Button_Play->isEnabled());
    }

    // The window asks the editor's rule as the owner clicks: a value another control decides snaps
    // back, and the reason shows where the owner is looking.
    void aValueAnotherControlDecidesSnapsBackWithItsReason()
    {
        EEPROM_data ee = Factory();
        // One decimal starts on, so the unit chosen next can refuse to let it be turned off.
        ee.flags.Set(FLAGS_TYPE::OneDecimal, true);
        P editor;
        editor.UpdateFormWithSettings(ee, true, true, false, 1000, 9600, QString());
        TSettingsForm form(editor, sink);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Control<QComboBox>(form, P::SpeedUnit)->setCurrentIndex(4); // minuter / kilometer
        auto* decimal = Control<QCheckBox>(form, P::OneDecimal);
        // The untick is refused: the box snaps back to checked, the editor still holds 1, and the
        // tooltip gives the reason.
        decimal->setChecked(false);
        QVERIFY(decimal->isChecked());
        QCOMPARE(editor.Value(P::OneDecimal), 1);
        QVERIFY(QToolTip::text().contains(QStringLiteral("visas alltid en decimal")));
    }

    void wrongPinKeepsTheProtectionAndEveryControl()
    {
        EEPROM_data ee = Factory();
        // With protection on, turning it off needs the PIN, and the VerifyPin set below refuses
        // every PIN.
        ee.flags8.Set(FLAGS8_TYPE::LogNeedsPin, true);
        P editor;
        editor.UpdateFormWithSettings(ee, true, true, false, 1000, 9600, QString());
        int asked = 0;
        editor.VerifyPin = [&](int32_t) {
            ++asked;
            return false;
        };
        // StandardSettings would restore the factory MaxSpeed; the test checks that the refused
        // PIN keeps the 80 set below.
        editor.StandardSettings = [](P& e) { e.UpdateFormWithSettings(Factory(), true, true, false, 1000, 9600, {}); };
        TSettingsForm form(editor, sink);
        Control<QSpinBox>(form, P::MaxSpeed)->setValue(80);
        auto* protect = Control<QCheckBox>(form, P::LogNeedsPin);
        protect->setChecked(false);
        QVERIFY(protect->isChecked());
        // This is created before the click, because the click blocks inside the question box.
        // After Yes the PIN is asked a second time and refused again, so asked ends at 2.
        const QuestionAnswer yes(QMessageBox::Yes);
        QTest::mouseClick(form.Button_Standard, Qt::LeftButton);
        QVERIFY(yes.answered());
        QCOMPARE(Control<QSpinBox>(form, P::MaxSpeed)->value(), 80);
        QVERIFY(protect->isChecked());
        QCOMPARE(asked, 2);
    }

    // "Standardinställningar" changes the editor only after a question whose default is No.
    void standardSettingsAskFirst()
    {
        P editor;
        editor.UpdateFormWithSettings(Factory(), true, true, false, 1000, 9600, QString());
        int resets = 0;
        editor.StandardSettings = [&](P& e) {
            ++resets;
            e.UpdateFormWithSettings(Factory(), true, true, false, 1000, 9600, {});
        };
        TSettingsForm form(editor, sink);
        auto* maxSpeed = Control<QSpinBox>(form, P::MaxSpeed);
        maxSpeed->setValue(80);

        // Answering No must leave both the editor and the spin box untouched, and the box's
        // default must have been No.
        const QuestionAnswer no(QMessageBox::No);
        QTest::mouseClick(form.Button_Standard, Qt::LeftButton);
        QVERIFY(no.answered());
        QVERIFY(no.defaultWasNo);
        QCOMPARE(resets, 0);
        QCOMPARE(maxSpeed->value(), 80);

        const QuestionAnswer yes(QMessageBox::Yes);
        QTest::mouseClick(form.Button_Standard, Qt::LeftButton);
        QVERIFY(yes.answered());
        QCOMPARE(resets, 1);
        // After Yes the controls are refilled from the reset editor, so the spin box shows the
        // factory MaxSpeed, and the button is enabled again afterwards.
        QCOMPARE(maxSpeed->value(), int(Factory().MaxSpeed));
        QVERIFY(form.Button_Standard->isEnabled());
    }

    // At the dialog's size no tab needs a horizontal scroll bar: long texts wrap, and a click on
    // a check box's text checks it.
    void everyTabFitsItsWidth()
    {
        P editor;
        editor.UpdateFormWithSettings(Factory(), true, true, true, 1000, 9600, QStringLiteral("AXN_1.10 0003 "));
        TSettingsForm form(editor, sink);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.PageControl->count(), 7);
        // Each tab must be a scroll area. The page is made current and waited on until visible, so
        // its layout has settled before the widths are compared.
        for (int tab = 0; tab < form.PageControl->count(); ++tab) {
            form.PageControl->setCurrentIndex(tab);
            auto* page = qobject_cast<QScrollArea*>(form.PageControl->widget(tab));
            QVERIFY(page != nullptr);
            QTRY_VERIFY(page->widget()->isVisible());
            const QString name = form.PageControl->tabText(tab);
            QVERIFY2(!page->horizontalScrollBar()->isVisible(), qPrintable(name));
            QVERIFY2(page->widget()->width() <= page->viewport()->width(), qPrintable(name));
        }

        form.PageControl->setCurrentIndex(0);
        auto* oneDecimal = Control<QCheckBox>(form, P::OneDecimal);
        const bool before = oneDecimal->isChecked();
        auto* text = qobject_cast<QLabel*>(form.Controls->Label(P::OneDecimal));
        QVERIFY(text->wordWrap());
        QCOMPARE(text->text(), QStringLiteral("Visa fordonets hastighet med 1 decimal om möjligt"));
        // A click on the label, not on the box itself, must toggle the box compared with its state
        // before the click.
        QTest::mouseClick(text, Qt::LeftButton);
        QCOMPARE(oneDecimal->isChecked(), !before);
    }

    void vigilnavModelsShowTheirControls()
    {
        // The same record is loaded as model 1 and as model 3, and the two forms must build
        // different controls. Model 1 has switch-on volts and no automatic brightness; model 3 has
        // the reverse.
        CFG record{};
        record.Brightness = 0;
        record.TimeBeforeWarning = 10;
        VigilnavSettingsEditor model1;
        model1.Load(record, 1, false);
        TVigilnavSettingsForm form1(model1);
        QCOMPARE(form1.windowTitle(), QStringLiteral("Inställningar för Vigilnav modell 1"));
        QVERIFY(form1.Controls->Widget(VigilnavSettingsEditor::SwitchOnVolts));
        QVERIFY(!form1.Controls->Widget(VigilnavSettingsEditor::AutoBrightness));
        VigilnavSettingsEditor model3;
        model3.Load(record, 3, true);
        TVigilnavSettingsForm form3(model3);
        QVERIFY(!form3.Controls->Widget(VigilnavSettingsEditor::SwitchOnVolts));
        auto* automatic = qobject_cast<QCheckBox*>(form3.Controls->Widget(VigilnavSettingsEditor::AutoBrightness));
        QVERIFY(automatic->isChecked());
        QVERIFY(!form3.Controls->Widget(VigilnavSettingsEditor::Brightness)->isEnabled());
        // Unticking automatic brightness enables the manual brightness control.
        automatic->setChecked(false);
        QVERIFY(form3.Controls->Widget(VigilnavSettingsEditor::Brightness)->isEnabled());
        auto* display = qobject_cast<QComboBox*>(form3.Controls->Widget(VigilnavSettingsEditor::DisplayMode));
        QCOMPARE(display->count(), 7);
        QCOMPARE(display->itemText(6), QStringLiteral("Körjournal"));
    }

    // The settings button against the emulated Pelkor: edit one value and save, or cancel.
    void editAndSaveThroughTheWindow()
    {
        // HOME points at a temporary directory, so anything the window writes under the home
        // directory goes there.
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        // Runs once saving and once cancelling, each time with a fresh emulated device and a fresh
        // window.
        for (const bool save : {true, false}) {
            DemoPelkor dev;
            const std::vector<uint8_t> before = dev.Eeprom();
            TMainForm window(WithDeviceRoots(DemoPelkor::Installation(), dev.emulator));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.EnableButtons();
            bool seen = false;
            QTimer answer;
            // Polls for the settings dialog. The seen flag makes it act on the first dialog only:
            // it sets MaxSpeed to 80, then presses Save or Cancel.
            connect(&answer, &QTimer::timeout, this, [&] {
                auto* form = qobject_cast<TSettingsForm*>(QApplication::activeModalWidget());
                if (!form || seen)
                    return;
                seen = true;
                Control<QSpinBox>(*form, P::MaxSpeed)->setValue(80);
                (save ? form->Button_Save : form->Button_Cancel)->click();
            });
            // The device is read by the operation's worker: the window goes on serving its events
            // (this timer among them) before the dialog opens.
            int ticksWhileReading = 0;
            QTimer ticker;
            connect(&ticker, &QTimer::timeout, this, [&] {
                // Counts ticks while the operation is busy and no dialog has opened. More than
                // three shows the window handled events during the read.
                if (window.FOpBusy() && !seen && QApplication::activeModalWidget() == nullptr)
                    ++ticksWhileReading;
            });
            ticker.start(10);
            answer.start(50);
            QTest::mouseClick(window.Button_Settings, Qt::LeftButton);
            // Waits up to 60 s for the dialog to have been handled and for the operation to end.
            QTRY_VERIFY_WITH_TIMEOUT(seen && !window.FOpBusy(), 60000);
            answer.stop();
            ticker.stop();
            QVERIFY2(ticksWhileReading > 3, qPrintable(QString::number(ticksWhileReading)));
            std::vector<size_t> changed;
            const std::vector<uint8_t> after = dev.Eeprom();
            // Compares the device memory byte by byte and lists each offset that differs.
            for (size_t i = 0; i < after.size(); ++i) {
                if (after[i] != before[i])
                    changed.push_back(i);
            }
            // Saving changes exactly the bytes at offsets 36 and 95, and cancelling changes none.
            const std::vector<size_t> expected = save ? std::vector<size_t>{36, 95} : std::vector<size_t>{};
            QCOMPARE(changed, expected);
            // Only asked (its firmware, its interval), never reconfigured: it already runs as chosen.
            for (const std::string& sent : dev.Receiver().heard)
                QVERIFY(sent == "PMTK605" || sent == "PMTK400");
            QVERIFY(window.Button_Settings->isEnabled());
        }
    }
};

QTEST_MAIN(SettingsFormTest)
#include "SettingsFormTest.moc"
