// What the window program costs while it sits idle with a device identified: the whole process,
// every thread of it (the user-interface thread, the device watcher, Qt's own), over 30 s.
//
// The program runs as it would for a user, as a process of its own, against an emulated Pelkor
// and a stand-in for the vendor's server that both live in this benchmark (their threads are not
// counted). Once the device is identified (its identifier is in the settings file) and a few
// seconds have passed, the processor time of every thread of the window's process is read from
// /proc before and after 30 s; the threads that used any are listed.
//
//   WindowIdleBench [PROGRAM]   PROGRAM: the window program to measure (default: the one built
//                               beside this benchmark)
//
// Without a display (DISPLAY unset) the program draws offscreen. Aim: under 0.1 % of one core.
#include "VendorFixture.h"

#include "DeviceEmulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto Idle = 30s;
constexpr auto Settle = 3s;

struct ThreadTime {
    QString Name;
    double Seconds = 0;
};

// Every thread of the process with the processor time it has used so far, to the nanosecond.
std::map<QString, ThreadTime> Threads(qint64 pid)
{
    std::map<QString, ThreadTime> threads;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
        QFile comm(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        if (!schedstat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue;
        // "time on a processor (ns), time waiting for one (ns), time slices".
        const QByteArray onProcessor = schedstat.readAll().split(' ').value(0);
        threads[tid] = {QString::fromUtf8(comm.readAll().trimmed()), onProcessor.toDouble() * 1e-9};
    }
    return threads;
}

QString IdentifiedDevice(const QString& settingsFile)
{
    return QSettings(settingsFile, QSettings::IniFormat).value(QStringLiteral("Unit/ID")).toString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(PELKORLOADER_PATH);

    VendorFixture vendor;
    vendor.Serve(QStringLiteral("logger.txt"), "PELKOR_FW 500\r\n");
    vendor.Serve(QStringLiteral("pelkor.txt"), "MIN_MAC_VER 0615\r\nCURRENT_MAC_VER 0615\r\n");
    devicesim::DeviceEmulator emulator;

    QTemporaryDir home;
    const QString installation = home.filePath(QStringLiteral("installation.ini"));
    const QString settingsFile = home.filePath(QStringLiteral("PelkorLoader.ini"));
    QFile file(installation);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write((vendor.Server().InstallationIni() + emulator.InstallationIni()).toUtf8()) <= 0) {
        std::fprintf(stderr, "cannot write the installation file\n");
        return 1;
    }
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    if (!environment.contains(QStringLiteral("DISPLAY")) && !environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The notice window's browser refuses its sandbox as root.
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox"));

    QProcess window;
    window.setProcessEnvironment(environment);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.setStandardOutputFile(QProcess::nullDevice());
    window.start(program, {QStringLiteral("--installation"), installation, QStringLiteral("--settings"), settingsFile});
    if (!window.waitForStarted(10000)) {
        std::fprintf(stderr, "%s does not start\n", qPrintable(program));
        return 1;
    }
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (IdentifiedDevice(settingsFile).isEmpty() && window.state() == QProcess::Running
           && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(100ms);
    const QString device = IdentifiedDevice(settingsFile);
    if (device.isEmpty()) {
        std::fprintf(stderr, "the window did not identify the device\n");
        window.kill();
        window.waitForFinished();
        return 1;
    }
    std::this_thread::sleep_for(Settle);

    const auto before = Threads(window.processId());
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(Idle);
    const auto after = Threads(window.processId());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const bool stillRunning = window.state() == QProcess::Running;

    double total = 0;
    std::printf("window process idle with %s identified, over %.1f s:\n", qPrintable(device), wall);
    for (const auto& [tid, now] : after) {
        const auto earlier = before.find(tid);
        const double used = now.Seconds - (earlier == before.end() ? 0.0 : earlier->second.Seconds);
        total += used;
        if (used > 0)
            std::printf("  thread %-8s %-16s %7.1f ms\n", qPrintable(tid), qPrintable(now.Name), used * 1e3);
    }
    std::printf("whole process %.1f ms = %.3f %% of one core (aim < 0.1 %%)%s\n", total * 1e3, 100.0 * total / wall,
                stillRunning ? "" : "  [the program ended during the idle period]");
    std::fflush(stdout);

    window.terminate();
    if (!window.waitForFinished(10000)) {
        window.kill();
        window.waitForFinished();
    }
    return stillRunning ? 0 : 1;
}
