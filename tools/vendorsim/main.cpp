/*
 * Parses the command line, starts a VendorServer in the given folder or in a temporary one, seeds
 * its data folder, prints the installation settings and then blocks until SIGINT or SIGTERM
 * arrives before stopping the server. Control-file options are only collected while parsing. They
 * are written into pelkor.txt or logger.txt after Start and after any sample data has been seeded,
 * so they land in the files the server then serves.
 */
#include "DataFolder.h"
#include "VendorServer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

namespace {

void PrintHelp()
{
    std::printf(
        "pelkor-vendorsim: en ersättare för leverantörens servrar på 127.0.0.1, för test och demo.\n"
        "\n"
        "användning: pelkor-vendorsim [--folder MAPP] [--min-mac-ver HHHH] [--current-mac-ver HHHH]\n"
        "                             [--pelkor-fw N] [--pelkor-gprs-fw N] [--vigilnav-fw N]\n"
        "\n"
        "  --folder MAPP  arbetsmapp: www/ visas av webbservern, upload/ tar emot FTP-uppladdningar,\n"
        "                 ca.pem är certifikatutfärdaren och installation.ini pekar programmet hit.\n"
        "                 En tom www/ fylls med exempelfiler. Utan --folder används en tillfällig\n"
        "                 mapp som tas bort när servern avslutas. rest.json i mappen (valfri) anger\n"
        "                 svaren på REST-metoderna.\n"
        "  --min-mac-ver HHHH, --current-mac-ver HHHH\n"
        "                 lägsta och senaste programversion i pelkor.txt, två hexpar (0615 är 6.21,\n"
        "                 0616 är 6.22).\n"
        "  --pelkor-fw N, --pelkor-gprs-fw N, --vigilnav-fw N\n"
        "                 lägsta godtagbara firmwareversion i logger.txt (VerHi x 256 + VerLo).\n"
        "  --help         visar den här texten.\n"
        "\n"
        "Servern lyssnar på lediga portar: webbserver och REST-tjänst över HTTPS (ett självsignerat\n"
        "certifikat som skapas vid start), och ett FTP-område (FTPS, passivt läge, binärt). Mapparna\n"
        "pelkor/ och quibbel/ kräver inloggning. Lösenorden slumpas vid varje start och står bara i\n"
        "installation.ini (läsbar endast för ägaren).\n"
        "\n"
        "Vid start skrivs installationsinställningarna ut, till exempel:\n"
        "\n"
        "  [Server]\n"
        "  WebServer=https://127.0.0.1:<port>/\n"
        "  RestProtocol=https\n"
        "  RestHost=127.0.0.1\n"
        "  RestPort=<port>\n"
        "  RestUrlPath=api/Server.dll\n"
        "  RestUser=rest-...\n"
        "  RestPassword=***\n"
        "  CaFile=<mapp>/ca.pem\n"
        "  [Folders]\n"
        "  PelkorUser=pelkor-...\n"
        "  PelkorPassword=***\n"
        "  QuibbelUser=quibbel-...\n"
        "  QuibbelPassword=***\n"
        "  [Ftp]\n"
        "  Host=127.0.0.1\n"
        "  Port=<ftp-port>\n"
        "  [Kml]\n"
        "  IconUrl=file://<mapp>/www/icons/track.png\n"
        "\n"
        "Starta sedan programmet med: pelkorloader-cli --installation <mapp>/installation.ini KOMMANDO\n"
        "Avsluta servern med Ctrl-C.\n");
}

} // namespace

// Returns 0 after --help or a normal stop, 2 on an unknown option, and 1 when no temporary folder
// can be made or the server throws.
int main(int argc, char** argv)
{
    // Control-file values given on the command line: (file, key, value).
    const struct {
        const char* option;
        const char* file;
        const char* key;
    } controlOptions[] = {
        {"--min-mac-ver", "pelkor.txt", "MIN_MAC_VER"},     {"--current-mac-ver", "pelkor.txt", "CURRENT_MAC_VER"},
        {"--pelkor-fw", "logger.txt", "PELKOR_FW"},         {"--pelkor-gprs-fw", "logger.txt", "PELKOR_GPRS_FW"},
        {"--vigilnav-fw", "logger.txt", "VIGILNAV_FW"},
    };
    // Each entry is file name, key and value, in the order the structured binding near the end
    // unpacks them.
    QList<std::array<QString, 3>> controlValues;
    QString folder;
    // Options are read left to right. A repeated --folder keeps the last one, and repeated control
    // options are all applied in order.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            PrintHelp();
            return 0;
        }
        // An option given as the last argument, with no value after it, falls through to the
        // unknown-option error. For example, a lone "--folder" exits with 2.
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
            // Resolved against the current directory now, so every path later built from the
            // folder is absolute.
            folder = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
            continue;
        }
        const auto control = std::find_if(std::begin(controlOptions), std::end(controlOptions),
                                          [&](const auto& o) { return std::strcmp(argv[i], o.option) == 0; });
        if (control != std::end(controlOptions) && i + 1 < argc) {
            controlValues.append({QLatin1String(control->file), QLatin1String(control->key), QString::fromLocal8Bit(argv[++i])});
            continue;
        }
        std::fprintf(stderr, "pelkor-vendorsim: okänt val %s (se --help)\n", argv[i]);
        return 2;
    }

    // Held in an optional declared outside the try block, so the temporary directory outlives the
    // server and is removed only when main returns.
    std::optional<QTemporaryDir> temporary;
    if (folder.isEmpty()) {
        temporary.emplace();
        if (!temporary->isValid()) {
            std::fprintf(stderr, "pelkor-vendorsim: kan inte skapa en tillfällig mapp\n");
            return 1;
        }
        folder = temporary->path();
    }

    // The servers' threads inherit this mask, so only the wait below sees the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a client that has already closed its connection then fails with an error instead
    // of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        vendorsim::VendorOptions options;
        options.Folder = folder;
        vendorsim::VendorServer server(options);
        server.Start();
        // Sample data is seeded only when pelkor.txt is missing, so a reused --folder keeps its
        // own files. The map page and the icon are seeded on every start.
        if (!QFileInfo::exists(server.DataFolder() + QStringLiteral("/pelkor.txt")))
            vendorsim::SeedSampleData(server.DataFolder(), server.WebServer());
        vendorsim::SeedMapPage(server.DataFolder());
        vendorsim::SeedKmlIcon(server.DataFolder());
        for (const auto& [file, key, value] : controlValues)
            vendorsim::SetControlValue(server.DataFolder() + QLatin1Char('/') + file, key, value);
        // Returns the path of the written file, which is printed in place of the passwords.
        const QString installation = server.WriteInstallation();
        std::printf("pelkor-vendorsim: webbserver och REST-tjänst på %s, FTP på 127.0.0.1:%u\n",
                    qPrintable(server.WebServer()), static_cast<unsigned>(server.FtpPort()));
        std::printf("data: %s\nuppladdningar: %s\n", qPrintable(server.DataFolder()), qPrintable(server.UploadFolder()));
        std::printf("installationsinställningar (lösenorden finns bara i %s):\n\n%s\n", qPrintable(installation),
                    qPrintable(server.InstallationIniForDisplay()));
        std::printf("pelkorloader-cli --installation %s KOMMANDO\n", qPrintable(installation));
        // Flushed so that a reader on a pipe sees the settings before the process blocks.
        std::fflush(stdout);
        int received = 0;
        // Because both signals are blocked, sigwait takes the pending one instead of the default
        // handler ending the process. Either signal leads to the same Stop.
        sigwait(&stopSignals, &received);
        server.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pelkor-vendorsim: %s\n", e.what());
        return 1;
    }
    return 0;
}
