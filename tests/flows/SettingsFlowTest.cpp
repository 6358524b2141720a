/*
 * Runs the settings flow against emulated devices with a scripted user and checks three results:
 * which bytes of the stored settings change, what the log reports, and whether the GNSS receiver
 * was sent anything beyond the two queries the settings read makes. Each test builds its own
 * device and editor script, and the script's return value decides whether the flow saves. The
 * cases cover a plain edit, a cancel, a save the rules refuse, receiver rates that are unlisted,
 * changed or ignored, an unreadable image, and a flash record on the other device family.
 */
#include "DemoPelkor.h"
#include "FlashMemory.h"
#include "QtPrinters.h"
#include "RecordingSink.h"
#include "ScriptedInteraction.h"
#include "VigilnavSettingsRecord.h"
#include "flows/SettingsFlow.h"
#include "settings/PelkorSettingsEditor.h"
#include "settings/VigilnavSettingsEditor.h"

#include <gtest/gtest.h>

namespace {

using P = PelkorSettingsEditor;

// Byte offsets at which two images differ.
std::vector<size_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Compares only the common length, so bytes past the end of the shorter image are ignored. For
    // example {1,2,3} against {1,9,3,4} gives {1}.
    std::vector<size_t> at;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i])
            at.push_back(i);
    }
    return at;
}

// Anything the receiver heard besides the two questions the settings read asks it (its firmware,
// its interval).
bool Reconfigured(const devicesim::GnssReceiver& r)
{
    // An empty list of heard commands counts as not reconfigured. Any command other than the two
    // queries counts as reconfiguring.
    for (const std::string& s : r.heard) {
        if (s != "PMTK605" && s != "PMTK400")
            return true;
    }
    return false;
}

} // namespace

TEST(SettingsFlow, SavesExactlyTheEditedFieldAndItsChecksum)
{
    DemoPelkor dev;
    const std::vector<uint8_t> before = dev.Eeprom();
    RecordingSink log;
    ScriptedInteraction ask;
    ask.pelkorEditor = [](PelkorSettingsEditor& editor) { return editor.Set(P::MaxSpeed, 80); };
    ASSERT_TRUE(SettingsFlow(*dev.device, log, ask).Run()) << log.lines.join(QLatin1Char('\n')).toStdString();
    // Exactly offsets 36 and 95 may differ. A third difference would mean the flow rewrote more
    // than the one edit.
    EXPECT_EQ(Differences(before, dev.Eeprom()), (std::vector<size_t>{36, 95}));
    EXPECT_EQ(dev.Settings().MaxSpeed, 80);
    EXPECT_EQ(log.lines.last(), QStringLiteral("Sparat utan fel."));
    EXPECT_FALSE(Reconfigured(dev.Receiver())); // the receiver already runs as chosen
    // The log has no step for the receiver between identification and saving, because the
    // receiver's rate was left unchanged.
    EXPECT_EQ(log.lines,
              (QStringList{QStringLiteral("Söker efter enhet..."), QStringLiteral("Laddar in aktuella inställningar..."),
                           QStringLiteral("Identifierar GPS/GNSS-modulen..."), QStringLiteral("Sparar nya inställningar..."),
                           QStringLiteral("Sparat utan fel.")}));
}

TEST(SettingsFlow, CancelWritesNothingAndLeavesTheReceiver)
{
    DemoPelkor dev;
    const std::vector<uint8_t> before = dev.Eeprom();
    RecordingSink log;
    ScriptedInteraction ask;
    // The edits are made and then dropped by returning false. None of them may reach the image or
    // the receiver.
    ask.pelkorEditor = [](PelkorSettingsEditor& editor) {
        editor.Set(P::GpsRate, 2);
        editor.Set(P::MaxSpeed, 90);
        return false;
    };
    EXPECT_FALSE(SettingsFlow(*dev.device, log, ask).Run());
    EXPECT_EQ(log.lines.last(), QStringLiteral("Operationen avbruten av användaren."));
    EXPECT_EQ(dev.Eeprom(), before);
    EXPECT_FALSE(Reconfigured(dev.Receiver()));
    // A cancelled run still disconnects from the device.
    EXPECT_FALSE(dev.device->IsConnected);
}

// What the owner confirmed but the save rule refuses is said to be refused, never cancelled, and
// nothing reaches the device or the receiver.
TEST(SettingsFlow, ARefusedSaveSaysWhyAndWritesNothing)
{
    DemoPelkor dev;
    const std::vector<uint8_t> before = dev.Eeprom();
    RecordingSink log;
    ScriptedInteraction ask;
    ask.pelkorEditor = [](PelkorSettingsEditor& editor) {
        // The && chain stops at the first Set that fails. Each value is accepted on its own here,
        // and only the combination is refused at save time.
        return editor.Set(P::TriggerVolt, 4.8) && editor.Set(P::MinLogMoving, 40) &&
               editor.Set(P::SecondsTriggerLogger, 8) && editor.Set(P::GpsRate, 2);
    };
    EXPECT_FALSE(SettingsFlow(*dev.device, log, ask).Run());
    EXPECT_EQ(log.lines.last(), QStringLiteral("Inställningarna sparades inte: spänning under 5,0 V, avstånd under 50 m och "
                                               "tid under 10 s samtidigt kan ge falska loggningar; höj något av värdena"));
    // "Sparar nya inställningar..." never appears, so the refusal comes before any write starts.
    EXPECT_FALSE(log.lines.contains(QStringLiteral("Sparar nya inställningar...")));
    EXPECT_EQ(dev.Eeprom(), before);
    EXPECT_FALSE(Reconfigured(dev.Receiver()));
}

// A receiver at a rate the list does not hold leaves nothing selected: the settings can still be
// saved, and the receiver keeps its rate.
TEST(SettingsFlow, AReceiverAtARateNotListedKeepsIt)
{
    DemoPelkor dev;
    // 4800 baud is not one of the editor's choices for the receiver rate.
    dev.emulator.WithState([](devicesim::DeviceState& s) { devicesim::Receiver(s).baud = 4800; });
    RecordingSink log;
    ScriptedInteraction ask;
    ask.pelkorEditor = [](PelkorSettingsEditor& editor) {
        // This expectation runs inside Run, while the editor is open with the values read from the
        // device.
        EXPECT_EQ(editor.Value(P::GpsRate), NoSelection);
        return editor.Set(P::MaxSpeed, 80) && editor.SaveAllowed();
    };
    ASSERT_TRUE(SettingsFlow(*dev.device, log, ask).Run()) << log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dev.Settings().MaxSpeed, 80);
    EXPECT_EQ(dev.Receiver().baud, 4800u);
    EXPECT_FALSE(Reconfigured(dev.Receiver()));
}

TEST(SettingsFlow, NewReceiverRateGoesToTheReceiverAndTheImage)
{
    DemoPelkor dev;
    RecordingSink log;
    ScriptedInteraction ask;
    ask.pelkorEditor = [](PelkorSettingsEditor& editor) {
        return editor.Set(P::GpsRate, 2) && editor.Set(P::GpsUpdate, 3) && editor.SaveAllowed();
    };
    ASSERT_TRUE(SettingsFlow(*dev.device, log, ask).Run()) << log.lines.join(QLatin1Char('\n')).toStdString();
    // Here rate choice 2 sets the receiver to 38400 baud and update choice 3 sets it to 200 ms.
    // The image stores the choice index 2, not the baud rate.
    EXPECT_EQ(dev.Receiver().baud, 38400u);
    EXPECT_EQ(dev.Receiver().rateMs, 200);
    EXPECT_EQ(dev.Settings().gps_baud, 2);
}

TEST(SettingsFlow, ReceiverThatIgnoresTheNewRateStillSavesTheImage)
{
    DemoPelkor dev;
    // The emulated receiver ignores rate commands. The flow warns about that and still writes the
    // image.
    dev.emulator.WithState([](devicesim::DeviceState& s) { devicesim::Receiver(s).ignoresBaudChange = true; });
    RecordingSink log;
    ScriptedInteraction ask;
    ask.pelkorEditor = [](PelkorSettingsEditor& editor) { return editor.Set(P::GpsRate, 2); };
    ASSERT_TRUE(SettingsFlow(*dev.device, log, ask).Run());
    EXPECT_TRUE(log.lines.contains(
        QStringLiteral("Kunde inte ändra baudrate och uppdateringsfrekvens på GPS/GNSS mottagaren.")));
    EXPECT_EQ(dev.Settings().gps_baud, 2);
}

TEST(SettingsFlow, CorruptImageIsNotEdited)
{
    DemoPelkor dev;
    // The settings read returns corrupt data, so the flow stops before the editor. The scripted
    // user records "inställningar Pelkor" on every editor call, so its absence from the list
    // proves the editor never opened.
    dev.CorruptSettingsReadsAfterAttach();
    RecordingSink log;
    ScriptedInteraction ask;
    EXPECT_FALSE(SettingsFlow(*dev.device, log, ask).Run());
    EXPECT_EQ(log.lines.last(), QStringLiteral("Kunde inte läsa ut inställningarna."));
    EXPECT_FALSE(ask.asked.contains(QStringLiteral("inställningar Pelkor")));
}

TEST(SettingsFlow, VigilnavRecordEditedInFlash)
{
    EmulatedDevice dev({.family = devicesim::Family::Vigilnav});
    // Puts a settings record for model 3 into the emulated flash. The record lambda copies its
    // first 16 bytes under the emulator's state access.
    dev.emulator.WithState([](devicesim::DeviceState& s) { devicesim::WriteVigilnavSettingsRecord(s, 3); });
    const auto record = [&] {
        return dev.emulator.WithState([](devicesim::DeviceState& s) {
            const auto& bytes = devicesim::Flash(s).bytes;
            return std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16);
        });
    };
    const std::vector<uint8_t> before = record();
    RecordingSink log;
    ScriptedInteraction ask;
    ask.vigilnavEditor = [](VigilnavSettingsEditor& editor) {
        EXPECT_EQ(editor.Caption(), QStringLiteral("Inställningar för Vigilnav modell 3"));
        return editor.Set(VigilnavSettingsEditor::Yards, 1);
    };
    ASSERT_TRUE(SettingsFlow(*dev.device, log, ask).Run()) << log.lines.join(QLatin1Char('\n')).toStdString();
    std::vector<uint8_t> expected = before;
    // Setting Yards to 1 must set only bit 0x20 of byte 2 and leave the other 15 bytes as they
    // were.
    expected[2] |= 0x20;
    EXPECT_EQ(record(), expected);
    EXPECT_EQ(log.lines.last(), QStringLiteral("Sparat utan fel."));
}
