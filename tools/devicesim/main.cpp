// pelkor-devicesim: an emulated Pelkor or Vigilnav device on a pseudo-terminal, visible to
// PelkorLoader's adapter search through a sysfs tree in a folder of its own.

#include "DemoDevice.h"
#include "VigilnavSettingsRecord.h"
#include "DeviceEmulator.h"
#include "DeviceMemoryFile.h"
#include "FlashMemory.h"
#include "ProfileOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <pthread.h>
#include <unistd.h>

namespace {

void printHelp()
{
    std::printf(
        "användning: pelkor-devicesim [--family pelkor|vigilnav] [--adapter maker|ftdi] [--root MAPP] [--tty NAMN]\n"
        "                        [--memory FIL] [--link on|off] [--restart-off MS] [--demo]\n"
        "                        [--hitch none|permission|brltty|modemmanager|busy|unbound]\n"
        "                        [enhetens slag och fel, se nedan]\n"
        "\n"
        "Startar en emulerad Pelkor- eller Vigilnav-enhet på en pseudoterminal. Den syns för\n"
        "PelkorLoader som en USB-serieadapter (tillverkarens 04d8:ff16 eller FTDI 0403:6001)\n"
        "i ett sysfs-träd under MAPP (utan --root: en ny tillfällig mapp).\n"
        "\n"
        "  --family   pelkor (standard) eller vigilnav\n"
        "  --adapter  maker (standard, 04d8:ff16) eller ftdi (0403:6001)\n"
        "  --root     mappen som får sys/, dev/ och installation.ini\n"
        "  --tty      tty-namnet (standard ttyACM0, med ftdi ttyUSB0)\n"
        "  --memory   fil som enhetens flash- och EEPROM-minne läses från vid start (om den finns)\n"
        "             och sparas i när enheten dras ur och när emulatorn avslutas\n"
        "  --restart-off MS  så länge enheten är borta från USB-bussen vid en omstart (standard 300)\n"
        "  --link     on: flashkommandona tar den tid de skulle ta över en verklig länk (standard off);\n"
        "             bakom ftdi väntar varje svar dessutom adapterns latency_timer (16 ms tills\n"
        "             programmet sänker den), läst ur sys-trädet vid varje svar\n"
        "  --hitch    vad datorn i övrigt visar om adaptern, för pelkorloader-cli doctor: none\n"
        "             (standard), permission (användaren får inte öppna noden), brltty (brltty tar\n"
        "             adaptern), modemmanager (ModemManager körs, flaggan saknas), busy (ett annat\n"
        "             program har noden öppen), unbound (ingen drivrutin har tagit adaptern)\n"
        "  --demo     en Pelkor 128 Mbit med kameror och körjournal som använts ett tag: en äldre\n"
        "             databas, tre egna positioner och två veckors resor i körjournalen; med\n"
        "             --family vigilnav eller --model en Vigilnav med en äldre databas och tre egna\n"
        "             positioner\n"
        "\n"
        "Vid start skrivs installationsinställningarna till MAPP/installation.ini och visas:\n"
        "\n"
        "  [Device]\n"
        "  SysfsRoot=MAPP/sys\n"
        "  DevRoot=MAPP/dev\n"
        "  ProcRoot=MAPP/proc\n"
        "  SystemRoot=MAPP\n"
        "  FactoryPin=1234\n"
        "\n"
        "Peka programmet dit, till exempel:\n"
        "  pelkor-devicesim --root /tmp/pelkor-emu &\n"
        "  pelkorloader-cli --installation /tmp/pelkor-emu/installation.ini ports\n"
        "\n"
        "Emulatorn kör tills den avbryts (Ctrl-C, SIGINT eller SIGTERM) och städar då bort sitt träd.\n"
        "  kill -USR1 PID   drar ur enheten (noden och sysfs-posterna försvinner, linjen stängs)\n"
        "  kill -USR2 PID   sätter i den igen\n"
        "\n");
    std::fputs(devicesim::ProfileOptionsHelp(), stdout);
}

struct Arguments {
    devicesim::EmulatorOptions options;
    devicesim::DeviceProfile profile;
    bool help = false;
    QString memoryFile;
    bool linkModel = false;
    std::optional<std::chrono::milliseconds> restartOff;
    bool demo = false;
    QString error;
};

Arguments parse(QStringList args)
{
    Arguments parsed;
    parsed.demo = args.removeAll(QStringLiteral("--demo")) > 0;
    if (parsed.demo)
        parsed.profile = devicesim::DemoProfile();
    if (!devicesim::TakeProfileOptions(args, parsed.options, parsed.profile, parsed.error))
        return parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& option = args[i];
        if (option == QStringLiteral("--help") || option == QStringLiteral("-h")) {
            parsed.help = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            parsed.error = QStringLiteral("okänt eller ofullständigt val: ") + option;
            return parsed;
        }
        const QString value = args[++i];
        if (option == QStringLiteral("--family") && (value == QStringLiteral("pelkor") || value == QStringLiteral("vigilnav")))
            parsed.options.family = value == QStringLiteral("pelkor") ? devicesim::Family::Pelkor : devicesim::Family::Vigilnav;
        else if (option == QStringLiteral("--adapter") && (value == QStringLiteral("maker") || value == QStringLiteral("ftdi")))
            parsed.options.adapter = value == QStringLiteral("maker") ? AdapterKind::Maker : AdapterKind::Ftdi;
        else if (option == QStringLiteral("--memory") && !value.isEmpty())
            parsed.memoryFile = value;
        else if (option == QStringLiteral("--link") && (value == QStringLiteral("on") || value == QStringLiteral("off")))
            parsed.linkModel = value == QStringLiteral("on");
        else if (option == QStringLiteral("--restart-off") && value.toUShort() > 0)
            parsed.restartOff = std::chrono::milliseconds(value.toUShort());
        else if (option == QStringLiteral("--hitch") && devicesim::HitchFromName(value, parsed.options.hitch))
            continue;
        else if (option == QStringLiteral("--root"))
            parsed.options.root = value;
        else if (option == QStringLiteral("--tty") && !value.contains(QLatin1Char('/')) && !value.isEmpty())
            parsed.options.ttyName = value;
        else {
            parsed.error = QStringLiteral("ogiltigt val: ") + option + QLatin1Char(' ') + value;
            return parsed;
        }
    }
    return parsed;
}

} // namespace

namespace {

// The model a Vigilnav identifies as: 3 on the maker's interface, 1 and 2 by firmware behind FTDI.
int VigilnavModel(const devicesim::EmulatorOptions& options, const devicesim::DeviceProfile& profile)
{
    if (options.adapter != AdapterKind::Ftdi)
        return 3;
    const uint8_t hi = profile.verHi.value_or(devicesim::DefaultVersion(devicesim::Family::Vigilnav, options.adapter).hi);
    return hi == 0 ? 1 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Signals are taken by sigwait below; block them before any thread starts.
    sigset_t handled;
    sigemptyset(&handled);
    for (const int s : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGHUP})
        sigaddset(&handled, s);
    pthread_sigmask(SIG_BLOCK, &handled, nullptr);

    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    const Arguments parsed = parse(args);
    if (parsed.help) {
        printHelp();
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "pelkor-devicesim: %s\n", qPrintable(parsed.error));
        return 2;
    }

    std::unique_ptr<devicesim::DeviceEmulator> emulator;
    QString iniPath;
    try {
        emulator = std::make_unique<devicesim::DeviceEmulator>(parsed.options);
        devicesim::ApplyProfile(*emulator, parsed.profile);
        if (parsed.options.family == devicesim::Family::Vigilnav)
            emulator->WithState([&](devicesim::DeviceState& s) {
                devicesim::WriteVigilnavSettingsRecord(s, VigilnavModel(parsed.options, parsed.profile));
            });
        if (parsed.demo)
            devicesim::FillDemoDevice(*emulator);
        iniPath = emulator->WriteInstallationFile();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pelkor-devicesim: %s\n", e.what());
        return 1;
    }
    QString memoryError;
    const bool memoryLoaded = parsed.memoryFile.isEmpty() || !QFileInfo::exists(parsed.memoryFile)
        || emulator->WithState([&](devicesim::DeviceState& s) { return devicesim::LoadDeviceMemory(s, parsed.memoryFile, memoryError); });
    if (!memoryLoaded) {
        std::fprintf(stderr, "pelkor-devicesim: %s\n", qPrintable(memoryError));
        return 1;
    }
    const auto saveMemory = [&] {
        if (!parsed.memoryFile.isEmpty()
            && !emulator->WithState([&](devicesim::DeviceState& s) { return devicesim::SaveDeviceMemory(s, parsed.memoryFile, memoryError); }))
            std::fprintf(stderr, "pelkor-devicesim: %s\n", qPrintable(memoryError));
    };
    if (parsed.restartOff) {
        devicesim::RestartPlan plan;
        plan.offTime = *parsed.restartOff;
        emulator->SetRestartPlan(plan);
    }
    if (parsed.linkModel) {
        emulator->WithState([&](devicesim::DeviceState& s) {
            devicesim::Flash(s).link = parsed.options.adapter == AdapterKind::Ftdi ? devicesim::LinkModel::FtdiAdapter()
                                                                                   : devicesim::LinkModel::MakersInterface();
        });
    }
    std::printf("pelkor-devicesim (pid %d): %s på %s\n", int(::getpid()),
                parsed.options.family == devicesim::Family::Pelkor ? "Pelkor" : "Vigilnav", qPrintable(emulator->NodePath()));
    std::printf("Installationsinställningar i %s:\n%s", qPrintable(iniPath), qPrintable(emulator->InstallationIni()));
    std::fflush(stdout);

    int received = 0;
    while (sigwait(&handled, &received) == 0) {
        if (received == SIGUSR1) {
            emulator->Unplug();
            saveMemory();
            std::printf("enheten urdragen\n");
        } else if (received == SIGUSR2) {
            emulator->Replug();
            std::printf("enheten isatt\n");
        } else {
            break;
        }
        std::fflush(stdout);
    }
    saveMemory();
    emulator.reset();
    // A root the emulator created for itself goes with it; in a given root only its own files go.
    if (!parsed.options.root.isEmpty()) {
        QFile::remove(iniPath);
        const QString root = QDir(parsed.options.root).absolutePath();
        for (const char* dir : {"/sys", "/dev"})
            QDir(root + QLatin1String(dir)).removeRecursively();
    }
    return 0;
}
