/*
 * Opens a file or URL with xdg-open in a child process whose standard streams go to the null
 * device, and reports failures through a callback. The callback runs only while the given context
 * object still exists.
 */
#include "DesktopOpener.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The opener's own exit codes.
QString Reason(int exitCode)
{
    switch (exitCode) {
    case 2:
        return QStringLiteral("filen finns inte");
    case 3:
        return QStringLiteral("inget program på datorn kan öppna den");
    case 4:
        return QStringLiteral("programmet som skulle öppna den misslyckades");
    default:
        return QStringLiteral("xdg-open avslutades med kod %1").arg(exitCode);
    }
}

} // namespace

void OpenOnDesktop(const QUrl& url, QObject* context, const std::function<void(const QString& reason)>& failed)
{
    // If context is deleted before a failure arrives, the failure is dropped.
    const QPointer<QObject> alive(context);
    const auto report = [alive, failed](const QString& reason) {
        if (alive)
            failed(reason);
    };
    // A missing xdg-open is reported at once, and no process is started.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        report(QStringLiteral("xdg-open saknas (Debian-paketet xdg-utils)"));
        return;
    }
    // The opener may wait for the program it starts; it is kept until it ends, but shares no pipe
    // with that program, which may outlive this one.
    auto* process = new QProcess(QCoreApplication::instance());
    // The process is parented to the application rather than to context, so it outlives context
    // and deletes itself once it ends or fails to start.
    process->setProgram(opener);
    // A local file is passed as its path, and any other URL as its text.
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Only a failed start is handled here; a process that started ends through finished, which
    // reports the outcome and deletes the process.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        report(QStringLiteral("xdg-open kunde inte startas"));
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, report](int exitCode, QProcess::ExitStatus status) {
        // A crash is reported as aborted, a normal exit with a nonzero code is put into words by
        // Reason, and exit code 0 reports nothing.
        if (status != QProcess::NormalExit)
            report(QStringLiteral("xdg-open avbröts"));
        else if (exitCode != 0)
            report(Reason(exitCode));
        process->deleteLater();
    });
    process->start();
}
