/*
 * Tests how the device object builds its firmware list for each family. A Pelkor is offered the
 * names a REST method returns for its id and hardware code. A Vigilnav is offered the lines of a
 * served text file that fit its hardware and serial. Each test serves files on the vendor side,
 * attaches, calls DownloadFirmwareList and checks NumFW, FirmwareListUsed and the entries, then
 * the vendor calls or log lines. The failure cases check that one unfit or missing file clears all
 * three list fields instead of leaving a partial list.
 */
#include "FirmwareRig.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// The device's id as sixteen hex digits, the same value as PelkorSerial; a file name that contains
// it marks a personal build.
const QString PelkorId = QStringLiteral("0012345678ABCDEF");

devicesim::DeviceProfile PelkorOfBoard(uint8_t hwVer)
{
    devicesim::DeviceProfile profile;
    profile.hwVer = hwVer;
    return profile;
}

// The hardware code of the default Pelkor profile: a first-revision board names itself with
// the lowest bit of config_lo set.
QString HardwareCode(uint8_t hwVer)
{
    return hwVer == 0 ? QStringLiteral("000100") : QStringLiteral("000000");
}

// A Pelkor file of version 2.verLo for the given board; serial 0 makes a general build,
// PelkorSerial one made for the rig's device.
QByteArray PelkorFile(uint8_t hwVer, uint8_t verLo, uint64_t serial, const QString& description)
{
    return DemoPelkorFirmwareFile(hwVer, {2, verLo, 0, 'c', 0, serial, description});
}

QByteArray VigilnavFile(uint8_t hardware, uint8_t verLo, uint32_t serial)
{
    return DemoVigilnavFirmwareFile(hardware, {3, verLo, hardware, 'c', 0, serial, {}});
}

// True only when all three list fields are cleared, the state the failing cases below expect.
bool Emptied(TVigilPelkor& ab)
{
    return ab.NumFW == 0 && !ab.FirmwareListUsed && ab.FirmwareList.empty();
}

} // namespace

TEST(FirmwareCatalogue, APelkorIsOfferedEveryNamedFileInOrderWithItsDescription)
{
    FirmwareRig rig(devicesim::Family::Pelkor, PelkorOfBoard(0));
    const QString personalName = QStringLiteral("P_2.3_") + PelkorId + QStringLiteral(".bin");
    const QByteArray general = PelkorFile(0, 2, 0, QStringLiteral("Pelkor 2.2 för alla"));
    const QByteArray personal = PelkorFile(0, 3, PelkorSerial, QStringLiteral("Pelkor 2.3 för dig"));
    // Both names are listed under hardware code 000100, what a first-revision board reports; the
    // personal name carries PelkorId.
    rig.ServePelkor(HardwareCode(0), {{QStringLiteral("P_2.2.bin"), general}, {personalName, personal}});
    ASSERT_TRUE(rig.Attach());

    ASSERT_TRUE(rig.ab().DownloadFirmwareList()) << qPrintable(rig.Log());

    ASSERT_EQ(rig.ab().NumFW, 2);
    EXPECT_TRUE(rig.ab().FirmwareListUsed);
    const auto& list = rig.ab().FirmwareList;
    EXPECT_EQ(list[0].Filename, QStringLiteral("P_2.2.bin"));
    EXPECT_FALSE(list[0].personal);
    EXPECT_EQ(list[0].Description, QStringLiteral("Pelkor 2.2 för alla"));
    EXPECT_TRUE(list[1].personal) << "the name holds the device's id";
    EXPECT_EQ(list[1].Description, QStringLiteral("Pelkor 2.3 för dig"));
    // Each entry's buffer is 246912 bytes whatever the file: the 65664-byte first-revision file
    // fills the front and the rest must stay zero.
    for (const auto& [entry, file] : {std::pair{&list[0], general}, std::pair{&list[1], personal}}) {
        ASSERT_EQ(entry->buffer.size(), 246912u);
        EXPECT_EQ(std::memcmp(entry->buffer.data(), file.constData(), size_t(file.size())), 0);
        EXPECT_TRUE(std::all_of(entry->buffer.begin() + file.size(), entry->buffer.end(), [](uint8_t b) { return b == 0; }));
    }
    QList<QStringList> asked;
    for (const vendorsim::RecordedCall& call : rig.vendor.Server().Calls())
        if (call.Method == QStringLiteral("ListPelkorFirmware"))
            asked << call.Arguments;
    EXPECT_EQ(asked, QList<QStringList>{QStringList({PelkorId, HardwareCode(0)})}) << "asked with the device's id and hardware code";
}

TEST(FirmwareCatalogue, AnEmptyPelkorListIsNoFailure)
{
    FirmwareRig rig(devicesim::Family::Pelkor);
    ASSERT_TRUE(rig.Attach());
    // With nothing served the listing still returns true and leaves the fields cleared, unlike a
    // Vigilnav list with no usable line, which fails.
    EXPECT_TRUE(rig.ab().DownloadFirmwareList());
    EXPECT_TRUE(Emptied(rig.ab()));
}

TEST(FirmwareCatalogue, OneUnfitPelkorFileEmptiesTheWholeList)
{
    struct Case {
        const char* what;
        uint8_t hwVer;
        QByteArray badFile; // null: the file is not on the server
        const char* line;   // the one line logged, if any
    };
    // Traced: a hwVer 0 board takes exactly 65664 bytes, so a 246912-byte file is refused; a hwVer
    // 3 board takes exactly 246912, so a 65664-byte file and a 246911-byte one are refused.
    const Case cases[] = {
        {"a large file for a first-revision board", 0, PelkorFile(3, 2, 0, QStringLiteral("stor")), nullptr},
        {"a small file for a later board", 3, PelkorFile(0, 2, 0, QStringLiteral("liten")), nullptr},
        {"one byte short", 3, PelkorFile(3, 2, 0, QStringLiteral("kort")).chopped(1), nullptr},
        {"a file that is not there", 3, QByteArray(), "Fel vid nedladdning av firmware saknas.bin"},
    };
    for (const Case& c : cases) {
        FirmwareRig rig(devicesim::Family::Pelkor, PelkorOfBoard(c.hwVer));
        // A null bad file is left unserved by ServePelkor, so its name is listed but fetching it
        // fails.
        const QString name = c.badFile.isNull() ? QStringLiteral("saknas.bin") : QStringLiteral("dålig.bin");
        // bra.bin fits the board and is listed first, so each case shows that a good entry already
        // fetched is dropped as well.
        rig.ServePelkor(HardwareCode(c.hwVer), {{QStringLiteral("bra.bin"), PelkorFile(c.hwVer, 2, 0, QStringLiteral("bra"))},
                                                {name, c.badFile}});
        ASSERT_TRUE(rig.Attach()) << c.what;
        // Attaching writes log lines of its own; clearing here leaves only what the listing
        // writes: nothing for an unfit length, one line for a missing file.
        rig.log.lines.clear();
        EXPECT_FALSE(rig.ab().DownloadFirmwareList()) << c.what;
        EXPECT_TRUE(Emptied(rig.ab())) << c.what;
        EXPECT_EQ(rig.log.lines, c.line ? QStringList{QString::fromUtf8(c.line)} : QStringList{}) << c.what;
    }
}

TEST(FirmwareCatalogue, AVigilnavIsOfferedItsOwnBuildsFirstThenTheGeneralOnes)
{
    FirmwareRig rig(devicesim::Family::Vigilnav);
    // Traced against the default device (hardware 5, serial 104729): the comment, the blank line,
    // the non-numeric version, the line without a file name, hardware 7 and serial 999 are skipped
    // without a log line; allman_3_2.bin is taken as general and the padded last line, once
    // trimmed, as personal.
    rig.vendor.Serve(QStringLiteral("quibbel/fw.txt"),
                     QByteArrayLiteral("; Vigilnav firmware\r\n"
                                       "\r\n"
                                       "3,2,5,0,allman_3_2.bin\r\n"
                                       "3,x,5,0,trasig.bin\r\n"
                                       "3,4,5,0\r\n"
                                       "3,5,7,0,annan_hardvara.bin\r\n"
                                       "3,6,5,999,annan_enhet.bin\r\n"
                                       "  3,3,5,104729,egen_3_3.bin  \r\n"));
    rig.vendor.Serve(QStringLiteral("quibbel/allman_3_2.bin"), VigilnavFile(0x05, 2, 0));
    rig.vendor.Serve(QStringLiteral("quibbel/egen_3_3.bin"), VigilnavFile(0x05, 3, VigilnavSerial));
    ASSERT_TRUE(rig.Attach());

    ASSERT_TRUE(rig.ab().DownloadFirmwareList()) << qPrintable(rig.Log());

    ASSERT_EQ(rig.ab().NumFW, 2);
    const auto& list = rig.ab().FirmwareList;
    EXPECT_EQ(list[0].Filename, QStringLiteral("egen_3_3.bin"));
    EXPECT_TRUE(list[0].personal);
    // The descriptions are composed from family, version and whether the build is personal; the
    // demo files were built with no description.
    EXPECT_EQ(list[0].Description, QStringLiteral("Beställd uppdatering till Vigilnav, Firmware 3.3"));
    EXPECT_EQ(list[1].Filename, QStringLiteral("allman_3_2.bin"));
    EXPECT_FALSE(list[1].personal);
    EXPECT_EQ(list[1].Description, QStringLiteral("Vigilnav Firmware 3.2"));
    EXPECT_TRUE(rig.log.lines.isEmpty());
}

// Every offered entry holds a fetched file: a list of thousands of names must not fetch and
// hold them all. The own build stays first.
TEST(FirmwareCatalogue, AVeryLongListIsCutAfterTheFirst64EntriesWithTheOwnBuildKept)
{
    FirmwareRig rig(devicesim::Family::Vigilnav);
    QByteArray list;
    // Seventy general lines, each file served, then one personal line: 71 names in all.
    for (int i = 0; i < 70; ++i) {
        const QString name = QStringLiteral("allman_%1.bin").arg(i);
        list += QStringLiteral("3,2,5,0,%1\n").arg(name).toLatin1();
        rig.vendor.Serve(QStringLiteral("quibbel/") + name, VigilnavFile(0x05, 2, 0));
    }
    list += "3,3,5,104729,egen.bin\n";
    rig.vendor.Serve(QStringLiteral("quibbel/egen.bin"), VigilnavFile(0x05, 3, VigilnavSerial));
    rig.vendor.Serve(QStringLiteral("quibbel/fw.txt"), list);
    ASSERT_TRUE(rig.Attach());
    rig.vendor.Server().ClearCalls();

    ASSERT_TRUE(rig.ab().DownloadFirmwareList()) << qPrintable(rig.Log());

    ASSERT_EQ(rig.ab().NumFW, 64);
    ASSERT_EQ(rig.ab().FirmwareList.size(), 64u);
    EXPECT_EQ(rig.ab().FirmwareList[0].Filename, QStringLiteral("egen.bin"));
    // Slot 0 holds the personal build, slots 1 to 63 allman_0 to allman_62; allman_63 to allman_69
    // are dropped.
    EXPECT_EQ(rig.ab().FirmwareList[63].Filename, QStringLiteral("allman_62.bin"));
    QSet<QString> fetched;
    for (const vendorsim::RecordedCall& call : rig.vendor.Server().Calls())
        if (call.Path.endsWith(QStringLiteral(".bin")) && call.Status == 200)
            fetched.insert(call.Path);
    // Only downloads answered with status 200 count, so 64 means the seven dropped files were
    // never requested.
    EXPECT_EQ(fetched.size(), 64);
    EXPECT_EQ(rig.log.lines, QStringList{QStringLiteral("Servern listar 71 firmwarefiler, de första 64 visas")});
}

TEST(FirmwareCatalogue, AVigilnavWithoutSerialIsNeverOfferedAPersonalBuild)
{
    devicesim::DeviceProfile profile;
    // A check number of 0 leaves the device with no serial to match a personal line against.
    profile.checkNum = 0;
    FirmwareRig rig(devicesim::Family::Vigilnav, profile);
    // egen.bin is not served: had its line been taken, the failed fetch would fail the whole list,
    // so one entry proves the line was skipped before any fetch.
    rig.vendor.Serve(QStringLiteral("quibbel/fw.txt"), QByteArrayLiteral("3,3,5,104729,egen.bin\n3,2,5,0,allman.bin\n"));
    rig.vendor.Serve(QStringLiteral("quibbel/allman.bin"), VigilnavFile(0x05, 2, 0));
    ASSERT_TRUE(rig.Attach());
    ASSERT_TRUE(rig.ab().DownloadFirmwareList());
    ASSERT_EQ(rig.ab().NumFW, 1);
    EXPECT_EQ(rig.ab().FirmwareList[0].Filename, QStringLiteral("allman.bin"));
}

TEST(FirmwareCatalogue, AnUnfitVigilnavFileOrNoSuitableLineFailsTheList)
{
    // Adds one to byte 24272, two bytes before the end of the 24274-byte file, the spot the case
    // below calls the check word.
    QByteArray offByOne = VigilnavFile(0x05, 2, 0);
    offByOne[24272] = char(uint8_t(offByOne[24272]) + 1);
    struct Case {
        const char* what;
        QByteArray list;
        QByteArray file; // served as "fil.bin"; null: not there
    };
    // Each case has exactly one line, so refusing the line, its file or its fetch leaves nothing
    // to offer and the listing fails.
    const Case cases[] = {
        {"no line for this hardware", "3,2,7,0,fil.bin\n", VigilnavFile(0x07, 2, 0)},
        {"a check word off by one", "3,2,5,0,fil.bin\n", offByOne},
        {"an image for other hardware", "3,2,5,0,fil.bin\n", VigilnavFile(0x07, 2, 0)},
        {"a personal build for another serial", "3,2,5,104729,fil.bin\n", VigilnavFile(0x05, 2, 104730)},
        {"one byte short", "3,2,5,0,fil.bin\n", VigilnavFile(0x05, 2, 0).chopped(1)},
        {"one byte long", "3,2,5,0,fil.bin\n", VigilnavFile(0x05, 2, 0) + '\0'},
        {"a file that is not there", "3,2,5,0,fil.bin\n", QByteArray()},
        {"a line with a missing comma", "3,2,5,0fil.bin\n", VigilnavFile(0x05, 2, 0)},
    };
    for (const Case& c : cases) {
        FirmwareRig rig(devicesim::Family::Vigilnav);
        rig.vendor.Serve(QStringLiteral("quibbel/fw.txt"), c.list);
        if (!c.file.isNull())
            rig.vendor.Serve(QStringLiteral("quibbel/fil.bin"), c.file);
        ASSERT_TRUE(rig.Attach()) << c.what;
        EXPECT_FALSE(rig.ab().DownloadFirmwareList()) << c.what;
        EXPECT_TRUE(Emptied(rig.ab())) << c.what;
        // Listing only reads: no case sends a command that writes flash or memory.
        EXPECT_FALSE(rig.DeviceWritten()) << c.what;
    }
}
