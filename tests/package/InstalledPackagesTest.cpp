/*
 * Checks the built Debian packages by their contents and by running their programs. SetUpTestSuite
 * unpacks both packages once with dpkg -x into one shared temporary root, and Installed() turns a
 * packaged path into a path under that root. SetUp skips every test when PELKOR_PACKAGES is unset,
 * so the root is only used after it has been unpacked. The listing and Depends tests read the .deb
 * files through dpkg-deb. The running tests start the unpacked programs, keeping long-lived ones
 * in Background objects until the test ends.
 */
#include "CliRun.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The Debian packages as an owner's machine gets them: their file lists, and the programs run from
// a temporary root they were unpacked into with dpkg -x. PELKOR_PACKAGES names the folder holding
// pelkorloader_*.deb and pelkorloader-demo_*.deb; scripts/package builds them and sets it.

namespace {

QString PackagesFolder()
{
    return qEnvironmentVariable("PELKOR_PACKAGES");
}

QString PackageFile(const QString& name)
{
    // The pattern name_*.deb keeps pelkorloader from matching pelkorloader-demo_*.deb. No match,
    // or more than one such as two versions side by side, gives an empty path, which SetUp turns
    // into a failure.
    const QStringList found = QDir(PackagesFolder()).entryList({name + QStringLiteral("_*.deb")}, QDir::Files);
    return found.size() == 1 ? QDir(PackagesFolder()).filePath(found.first()) : QString();
}

void RunToEnd(QProcess& process, const QString& program, const QStringList& arguments)
{
    // Closing stdin gives a program that reads input an immediate end of file instead of a wait.
    // After 120 s the process is killed and waited for, so a stuck tool cannot hold up the suite.
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
}

// The paths a package carries, as dpkg-deb -c lists them ("./usr/bin/x" becomes "/usr/bin/x").
QStringList Contents(const QString& deb)
{
    QProcess list;
    RunToEnd(list, QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
    QStringList paths;
    // A listing line ends with the entry's path, such as ./usr/bin/x; the last space-separated
    // field is taken and mid(1) drops the leading dot.
    for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        paths << line.section(QLatin1Char(' '), -1).mid(1);
    return paths;
}

// A program started from the unpacked root that runs until the test ends.
class Background {
public:
    // Merging the channels keeps stdout and stderr in one output for failure messages. The loop
    // reads until the program has written the given file or 10 s pass with no new output. It
    // returns in either case, and a test that then cannot open the file prints this output.
    Background(const QString& program, const QStringList& arguments, const QString& writes)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // The start-up lines come once the file is written.
        while (!QFileInfo::exists(writes) && process.waitForReadyRead(10000))
            output += process.readAll();
    }
    // The program is asked to terminate and is killed if it has not exited within 10 s, so no
    // simulator is left running after its test.
    ~Background()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }
    QByteArray output;

private:
    QProcess process;
};

class InstalledPackages : public ::testing::Test {
protected:
    // Both packages go into the same root. A missing .deb gives dpkg an empty path, and dpkg's
    // nonzero exit is then reported here together with its error text.
    static void SetUpTestSuite()
    {
        if (PackagesFolder().isEmpty())
            return;
        root = std::make_unique<QTemporaryDir>();
        for (const char* name : {"pelkorloader", "pelkorloader-demo"}) {
            QProcess unpack;
            RunToEnd(unpack, QStringLiteral("dpkg"), {QStringLiteral("-x"), PackageFile(QLatin1String(name)), root->path()});
            EXPECT_EQ(unpack.exitCode(), 0) << name << ": " << unpack.readAllStandardError().toStdString();
        }
    }
    // Resetting the pointer destroys the QTemporaryDir, which removes the unpacked tree.
    static void TearDownTestSuite() { root.reset(); }

    void SetUp() override
    {
        if (PackagesFolder().isEmpty())
            GTEST_SKIP() << "PELKOR_PACKAGES is not set: scripts/package builds the packages and runs this test";
        ASSERT_FALSE(PackageFile(QStringLiteral("pelkorloader")).isEmpty()) << PackagesFolder().toStdString();
        ASSERT_FALSE(PackageFile(QStringLiteral("pelkorloader-demo")).isEmpty()) << PackagesFolder().toStdString();
    }

    // Plain concatenation works because each path passed in starts with a slash: /usr/bin/x under
    // /tmp/abc gives /tmp/abc/usr/bin/x.
    static QString Installed(const QString& path) { return root->path() + path; }

    // Being inline, the static pointer needs no definition outside the class; it stays null when
    // PELKOR_PACKAGES is unset.
    inline static std::unique_ptr<QTemporaryDir> root;
};

} // namespace

TEST_F(InstalledPackages, EachPackageCarriesItsOwnFiles)
{
    const QStringList main = Contents(PackageFile(QStringLiteral("pelkorloader")));
    const QStringList demo = Contents(PackageFile(QStringLiteral("pelkorloader-demo")));
    // Each path must be in exactly one package: inMain true means present in the main package and
    // absent from the demo one, and false means the reverse.
    const struct {
        const char* path;
        bool inMain;
    } files[] = {
        {"/usr/bin/pelkorloader", true},
        {"/usr/bin/pelkorloader-cli", true},
        {"/usr/lib/udev/rules.d/70-pelkorloader.rules", true},
        {"/usr/share/applications/pelkorloader.desktop", true},
        {"/usr/share/icons/hicolor/scalable/apps/pelkorloader.svg", true},
        {"/usr/share/metainfo/se.pelkorloader.PelkorLoader.metainfo.xml", true},
        {"/usr/share/man/man1/pelkorloader.1.gz", true},
        {"/usr/share/man/man1/pelkorloader-cli.1.gz", true},
        {"/usr/share/bash-completion/completions/pelkorloader-cli", true},
        {"/usr/share/doc/pelkorloader/installation.ini.example", true},
        {"/usr/share/doc/pelkorloader/copyright", true},
        {"/usr/bin/pelkor-devicesim", false},
        {"/usr/bin/pelkor-vendorsim", false},
        {"/usr/bin/pelkor-demodata", false},
        {"/usr/share/man/man1/pelkor-devicesim.1.gz", false},
        {"/usr/share/doc/pelkorloader-demo/copyright", false},
    };
    for (const auto& file : files) {
        const QString path = QLatin1String(file.path);
        EXPECT_EQ(main.contains(path), file.inMain) << file.path;
        EXPECT_EQ(demo.contains(path), !file.inMain) << file.path;
    }
    // Nothing of the build tree, the tests or the benchmarks comes along.
    for (const QString& path : main + demo)
        EXPECT_TRUE(path.startsWith(QStringLiteral("/usr/"))) << path.toStdString();
}

// Without the libraries in Depends the package installs and the programs fail to start; they are
// read from what the programs link, so the window's and the demo tools' own libraries are there.
TEST_F(InstalledPackages, DependsOnTheLibrariesTheProgramsLink)
{
    // The listed libraries must all appear in the package's Depends, which may also hold others.
    const struct {
        const char* package;
        QStringList libraries;
    } packages[] = {
        {"pelkorloader", {QStringLiteral("libc6"), QStringLiteral("libqt6core6"), QStringLiteral("libqt6widgets6"), QStringLiteral("libcurl4")}},
        {"pelkorloader-demo", {QStringLiteral("libc6"), QStringLiteral("libqt6core6"), QStringLiteral("libssl3")}},
    };
    for (const auto& package : packages) {
        QProcess field;
        RunToEnd(field, QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), PackageFile(QLatin1String(package.package)), QStringLiteral("Depends")});
        QStringList depends;
        // Depends is a comma-separated list. Trimming an entry and taking its first
        // space-separated word drops any version in parentheses, and an alternative a | b keeps
        // only a.
        for (const QString& entry : QString::fromUtf8(field.readAllStandardOutput()).split(QLatin1Char(',')))
            depends << entry.trimmed().section(QLatin1Char(' '), 0, 0);
        for (const QString& library : package.libraries)
            EXPECT_TRUE(depends.contains(library)) << package.package << " lacks " << library.toStdString();
    }
}

TEST_F(InstalledPackages, CommandLineRunsFromTheUnpackedRoot)
{
    const CliRun help = RunCli(Installed(QStringLiteral("/usr/bin/pelkorloader-cli")), {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    // The help lines are joined so a single contains search covers the whole text; each command
    // must appear indented by two spaces.
    for (const QString& command : {QStringLiteral("identify"), QStringLiteral("update-database"), QStringLiteral("settings show")})
        EXPECT_TRUE(help.out.join(u'\n').contains(QStringLiteral("  ") + command)) << command.toStdString();
}

// The emulator and the stand-in server from the demo package, the command line from the main one:
// the device is identified (its usage record going to the server over TLS) and the server checked.
TEST_F(InstalledPackages, IdentifiesTheEmulatedDeviceWithTheUnpackedPrograms)
{
    // work is declared before the two Background objects, so they are destroyed first and the
    // programs stop before the folder is removed.
    const QTemporaryDir work;
    const QString vendorFolder = work.filePath(QStringLiteral("vendor"));
    const QString deviceFolder = work.filePath(QStringLiteral("device"));
    // Each simulator is waited on until it has written installation.ini into its own folder; the
    // two files are merged below.
    const Background vendor(Installed(QStringLiteral("/usr/bin/pelkor-vendorsim")), {QStringLiteral("--folder"), vendorFolder},
                            vendorFolder + QStringLiteral("/installation.ini"));
    const Background device(Installed(QStringLiteral("/usr/bin/pelkor-devicesim")), {QStringLiteral("--root"), deviceFolder},
                            deviceFolder + QStringLiteral("/installation.ini"));

    QByteArray settings;
    // Each file is followed by a newline, so the next file's first line starts on a line of its
    // own.
    for (const QString& folder : {vendorFolder, deviceFolder}) {
        QFile part(folder + QStringLiteral("/installation.ini"));
        ASSERT_TRUE(part.open(QIODevice::ReadOnly)) << part.fileName().toStdString() << "\n" << (vendor.output + device.output).toStdString();
        settings += part.readAll() + '\n';
    }
    const QString installation = work.filePath(QStringLiteral("installation.ini"));
    QFile file(installation);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is made readable and writable by its owner only before any settings are written
    // into it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(settings);
    file.close();

    const QString cli = Installed(QStringLiteral("/usr/bin/pelkorloader-cli"));
    // These arguments point the command line at the merged installation file and at a settings
    // file inside the temporary folder.
    const QStringList common{QStringLiteral("--installation"), installation, QStringLiteral("--settings"),
                             work.filePath(QStringLiteral("PelkorLoader.ini"))};
    const CliRun identify = RunCli(cli, common + QStringList{QStringLiteral("identify")});
    EXPECT_EQ(identify.exitCode, 0) << identify.err.toStdString();
    EXPECT_EQ(identify.out, (QStringList{QStringLiteral("Söker efter enhet..."), QStringLiteral("Pelkor 2.1, 32Mbit, ID: 0x0012345678ABCDEF")}))
        << identify.err.toStdString();

    const CliRun check = RunCli(cli, common + QStringList{QStringLiteral("check-server")});
    EXPECT_EQ(check.exitCode, 0) << check.out.join(u'\n').toStdString() << check.err.toStdString();
}
