/*
 * Tests for finding USB serial adapters. Hand-made sysfs trees, or the device emulator, provide
 * tty folders below USB device folders that hold idVendor and idProduct. ListSerialPorts is
 * checked for reading the ids, ordering by tty name and classifying the adapter kind. TSolcom is
 * checked for taking the first listed adapter of a known kind and for reporting when none is left.
 * The command-line tool's ports command is run as a child process to check its line for each
 * adapter. AdapterSearch is checked for keeping its answer until the class/tty or dev folder
 * changes.
 */
#include "EmulatorFixture.h"
#include "QtPrinters.h"
#include "serial/AdapterSearch.h"
#include "serial/SerialAdapters.h"
#include "serial/Solcom.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace {

// A tty whose USB device folder holds the given id texts (a null text: the file is missing).
void addTty(const QString& sys, const QString& name, const char* vendor, const char* product)
{
    // The tty folder sits below an interface folder and a tty folder, so its ids have to be found
    // by walking up to this device folder.
    const QString device = sys + QStringLiteral("/devices/usb9/9-") + name;
    const QString tty = device + QStringLiteral("/9-0:1.0/tty/") + name;
    QDir().mkpath(tty);
    QDir().mkpath(sys + QStringLiteral("/class/tty"));
    // A null text skips the file, so that id reads as 0, as the expected product of ttyACM2 shows.
    for (const auto& [file, text] : {std::pair{"/idVendor", vendor}, std::pair{"/idProduct", product}}) {
        if (text == nullptr)
            continue;
        QFile f(device + QLatin1String(file));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    // As in sysfs, the class/tty entry is a symbolic link to the tty folder deep in the device
    // tree.
    QFile::link(tty, sys + QStringLiteral("/class/tty/") + name);
}

QString cliPath()
{
    // Resolves the running test binary and drops the last two parts of its path. For example,
    // /build/tests/runner becomes /build. The tool's path in the build tree is then appended.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -3)
        + QStringLiteral("/src/cli/pelkorloader-cli");
}

} // namespace

TEST(AdapterSearch, ReadsIdsFromTheNearestUsbAncestorAndOrdersByName)
{
    QTemporaryDir root;
    const QString sys = root.filePath(QStringLiteral("sys"));
    // The four ids cover a trailing newline, upper- against lower-case hex, a missing product
    // file, and a vendor text "zz" that is not hex and reads as 0.
    addTty(sys, QStringLiteral("ttyUSB1"), "0403\n", "6001\n");
    addTty(sys, QStringLiteral("ttyACM3"), "04d8\n", "ff16\n");
    addTty(sys, QStringLiteral("ttyACM2"), "04D8", nullptr);
    addTty(sys, QStringLiteral("ttyUSB0"), "zz\n", "6001\n");

    // The dev root is never created: Node is only the dev root joined with the tty name, so no
    // real device node is needed.
    const auto ports = ListSerialPorts(sys, QStringLiteral("/devroot"));
    ASSERT_EQ(ports.size(), 4u);
    struct Expected {
        const char* name;
        uint16_t vendor, product;
        AdapterKind kind;
    };
    // The order is by name, not by creation order. A known kind needs both ids, so ttyACM2 with
    // product 0 stays None.
    const Expected expected[] = {
        {"ttyACM2", 0x04D8, 0, AdapterKind::None},
        {"ttyACM3", 0x04D8, 0xFF16, AdapterKind::Maker},
        {"ttyUSB0", 0, 0x6001, AdapterKind::None},
        {"ttyUSB1", 0x0403, 0x6001, AdapterKind::Ftdi},
    };
    for (size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(ports[i].TtyName, QLatin1String(expected[i].name));
        EXPECT_EQ(ports[i].Vendor, expected[i].vendor);
        EXPECT_EQ(ports[i].Product, expected[i].product);
        EXPECT_EQ(ports[i].Kind(), expected[i].kind);
        EXPECT_EQ(ports[i].Node, QStringLiteral("/devroot/") + QLatin1String(expected[i].name));
    }

    // ttyACM3 sorts before the other adapter of a known kind (ttyUSB1), so it is the one chosen,
    // and ftdi stays false.
    TSolcom port(sys, QStringLiteral("/devroot"));
    EXPECT_TRUE(port.FindPortName());
    EXPECT_EQ(port.Portname, QStringLiteral("/devroot/ttyACM3"));
    EXPECT_FALSE(port.ftdi);
}

TEST(AdapterSearch, WithBothKindsAttachedTheFirstListedIsUsed)
{
    // Both emulators share one root, so both adapters appear in the same folders. ttyUSB0 sorts
    // first.
    devicesim::DeviceEmulator ftdi({.adapter = AdapterKind::Ftdi, .ttyName = QStringLiteral("ttyUSB0")});
    devicesim::DeviceEmulator maker({.adapter = AdapterKind::Maker, .root = ftdi.Root(), .ttyName = QStringLiteral("ttyUSB1")});
    TSolcom port(ftdi.SysfsRoot(), ftdi.DevRoot());
    EXPECT_EQ(port.SearchUSBSerialDevice(), ftdi.NodePath());
    EXPECT_TRUE(port.ftdi);

    // With the first adapter gone, the next search falls back to the remaining one and clears
    // ftdi.
    ftdi.Unplug();
    EXPECT_TRUE(port.FindPortName());
    EXPECT_EQ(port.Portname, maker.NodePath());
    EXPECT_FALSE(port.ftdi);

    maker.Unplug();
    // With no adapter left, the open fails with AttachError -1 and the port name is emptied.
    EXPECT_FALSE(port.OpenPort(9600));
    EXPECT_EQ(port.AttachError, -1);
    EXPECT_TRUE(port.Portname.isEmpty());
}

TEST(AdapterSearch, ComputerNameDropsTheLocalSuffix)
{
    // Everything from the first dot on is dropped, so "a.local.lan" gives "a". A name without a
    // dot is kept whole.
    EXPECT_EQ(ComputerNameFromHostName(QStringLiteral("kontoret.local")), QStringLiteral("kontoret"));
    EXPECT_EQ(ComputerNameFromHostName(QStringLiteral("a.local.lan")), QStringLiteral("a"));
    EXPECT_EQ(ComputerNameFromHostName(QStringLiteral("verkstad")), QStringLiteral("verkstad"));

    // The host fields are filled in even when the folders are missing. The port stays closed and
    // has no receive buffer.
    TSolcom port(QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"));
    EXPECT_TRUE(port.OperatingSystem.startsWith(QStringLiteral("Linux ")));
    EXPECT_FALSE(port.UserName.isEmpty());
    EXPECT_TRUE(port.Sixtyfour);
    EXPECT_FALSE(port.PortOpen);
    EXPECT_EQ(port.RX_Buffer_size, 0u);
}

TEST(PortsCommand, ListsTheEmulatedAdapterWithItsLatencyTimerAndNoneAfterUnplug)
{
    devicesim::DeviceEmulator emulator({.adapter = AdapterKind::Ftdi});
    const QString ini = emulator.WriteInstallationFile();
    auto run = [&](QString& out) {
        QProcess cli;
        cli.start(cliPath(), {QStringLiteral("--installation"), ini, QStringLiteral("ports")});
        EXPECT_TRUE(cli.waitForFinished(10000));
        out = QString::fromUtf8(cli.readAllStandardOutput());
        return cli.exitCode();
    };
    QString out;
    EXPECT_EQ(run(out), 0);
    // Each adapter gives one tab-separated line: tty name, vendor:product, kind label, node path
    // and the latency timer text.
    const QString line = QStringLiteral("ttyUSB0\t0403:6001\tFTDI FT232\t%1\tfördröjning %2\n");
    EXPECT_EQ(out, line.arg(emulator.NodePath(), QStringLiteral("16 ms")));

    // Once the program has opened the adapter, its timer is down to 1 ms.
    {
        // The opened port closes at the end of this scope. The next run still reads 1 ms, so the
        // lowered timer outlasts the close.
        TSolcom port(emulator.SysfsRoot(), emulator.DevRoot());
        ASSERT_TRUE(port.OpenPort(9600));
    }
    EXPECT_EQ(run(out), 0);
    EXPECT_EQ(out, line.arg(emulator.NodePath(), QStringLiteral("1 ms")));
    // With the attribute gone, the timer column shows the text used for an unknown value.
    QFile::remove(emulator.LatencyTimerPath());
    EXPECT_EQ(run(out), 0);
    EXPECT_EQ(out, line.arg(emulator.NodePath(), QStringLiteral("okänd")));

    emulator.Unplug();
    // With no adapter, the tool exits with 1 and prints its not-found message.
    EXPECT_EQ(run(out), 1);
    EXPECT_TRUE(out.startsWith(QStringLiteral("Ingen USB-serieadapter hittades")));
}

TEST(AdapterSearch, WalksAgainOnlyWhenTheFoldersChanged)
{
    devicesim::DeviceEmulator emulator;
    // Folders last changed an hour ago: their times are settled.
    const auto age = [&] {
        // Sets both the access time and the modification time of both folders an hour back.
        // Folders with settled times let the search keep its cached answer.
        const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        for (const QString& folder : {emulator.SysfsRoot() + QStringLiteral("/class/tty"), emulator.DevRoot()})
            ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), anHourAgo, 0), 0);
    };
    age();
    AdapterSearch search(emulator.SysfsRoot(), emulator.DevRoot());
    ASSERT_EQ(search.Adapters().size(), 1u);

    // A change neither folder shows is not looked for: the last answer stands.
    const QString vendor = QFileInfo(emulator.SysfsRoot() + QStringLiteral("/class/tty/") + emulator.TtyName())
                               .canonicalFilePath()
                               .section(QLatin1Char('/'), 0, -4)
        + QStringLiteral("/idVendor");
    QFile file(vendor);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("0000\n");
    file.close();
    // Rewriting a file inside the device folder changes neither watched folder's time. The cached
    // list, taken before the vendor became 0000, is returned unchanged.
    EXPECT_EQ(search.Adapters().size(), 1u);

    // Unplugging and plugging in move the folders' times and are seen at once, also while the
    // times are fresh.
    emulator.Unplug();
    // Unplug changes the folders' entries, so the very next call walks again, even though the
    // times are recent.
    EXPECT_TRUE(search.Adapters().empty());
    emulator.Replug();
    ASSERT_EQ(search.Adapters().size(), 1u);
    EXPECT_EQ(search.Adapters().front().Node, emulator.NodePath());
    emulator.Unplug();
    EXPECT_TRUE(search.Adapters().empty());

    // Settled again after a plug: the answer is kept until the next change.
    emulator.Replug();
    // After the replug the folders are settled again, and the following unplug must still be
    // noticed.
    age();
    ASSERT_EQ(search.Adapters().size(), 1u);
    emulator.Unplug();
    EXPECT_TRUE(search.Adapters().empty());
}
