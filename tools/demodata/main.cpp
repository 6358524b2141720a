/*
 * Parses a target folder and numeric options into a DemoFolderSpec and writes the demo folder. It
 * can also write the REST JSON to a file, and prints each written path.
 */
#include "DemoFirmware.h"
#include "DemoFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <exception>
#include <stdexcept>

// Writes the demo data folder that pelkor-vendorsim serves: control files, Pelkor database
// archives for every memory size and the Vigilnav archive.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelkor-demodata"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Skapar en datamapp med demodatabaser för pelkor-vendorsim."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("MAPP"), QStringLiteral("mappen som skapas eller skrivs över"));
    // Every numeric option has a default string, so value() always yields text and the toUInt
    // checks below cover set and unset options alike.
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("slumpfrö (standard 2025)"), QStringLiteral("N"), QStringLiteral("2025"));
    const QCommandLineOption cameras(QStringLiteral("cameras"), QStringLiteral("fartkameror per Pelkor-databas (standard 6000)"),
                                     QStringLiteral("N"), QStringLiteral("6000"));
    const QCommandLineOption isa(QStringLiteral("isa"), QStringLiteral("ISA-punkter per Pelkor-databas (standard 40000)"),
                                 QStringLiteral("N"), QStringLiteral("40000"));
    const QCommandLineOption vigilnav(QStringLiteral("vigilnav"), QStringLiteral("positioner i Vigilnav-databasen (standard 3000)"),
                                      QStringLiteral("N"), QStringLiteral("3000"));
    const QCommandLineOption rest(QStringLiteral("rest"), QStringLiteral("skriv REST-data (firmwarelistan) för pelkor-vendorsim till FIL"),
                                  QStringLiteral("FIL"));
    parser.addOptions({seed, cameras, isa, vigilnav, rest});
    parser.process(app);
    // Exactly one folder is required; usage errors exit with 2, while runtime failures below exit
    // with 1.
    if (parser.positionalArguments().size() != 1) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    DemoFolderSpec spec;
    // Each conversion reports into its own flag; a non-numeric value for any option stops the run
    // before anything is written.
    bool ok[4] = {};
    spec.Seed = parser.value(seed).toUInt(&ok[0]);
    spec.Image.Cameras = parser.value(cameras).toUInt(&ok[1]);
    spec.Image.IsaPoints = parser.value(isa).toUInt(&ok[2]);
    spec.Vigilnav.Positions = parser.value(vigilnav).toUInt(&ok[3]);
    // --vigilnav sets only the active positions; the inactive and non-position counts keep their
    // defaults.
    for (bool b : ok) {
        if (!b) {
            std::fputs("pelkor-demodata: ogiltigt tal\n", stderr);
            return 2;
        }
    }
    const QString root = parser.positionalArguments().front();
    try {
        // The paths returned are relative to root, so each is joined with it for printing.
        for (const QString& file : WriteDemoFolder(root, spec))
            std::printf("%s\n", qPrintable(QDir(root).filePath(file)));
        if (parser.isSet(rest)) {
            QFile file(parser.value(rest));
            const QByteArray json = DemoRestJson();
            // A short write counts as a failure just like a failed open.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) != json.size())
                throw std::runtime_error("cannot write " + file.fileName().toStdString());
            std::printf("%s\n", qPrintable(file.fileName()));
        }
    } catch (const std::exception& e) {
        // Any std::exception thrown while writing, whether from the folder or from the REST file,
        // ends here with exit code 1.
        std::fprintf(stderr, "pelkor-demodata: %s\n", e.what());
        return 1;
    }
    return 0;
}
