#include "MainUnit.h"
#include "QtTranslation.h"
#include "SignalsClose.h"
#include "WheelRule.h"
#include "WindowHelp.h"

#include "config/InstallationSettings.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <optional>

namespace {

// "--installation FILE" names the installation settings (without it they are looked up in the
// usual places), "--settings FILE" the user's settings file (without it the one under XDG_CONFIG_HOME),
// "--trace FILE" a wire trace of the serial line for support.
QString FileArgument(const QStringList& arguments, const QString& option)
{
    const qsizetype at = arguments.indexOf(option);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = AnswerHelpOrVersion(argc, argv))
        return *answered;
    // The map views and the notice window's browser render through a context shared with the
    // window's, which must be asked for before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PelkorLoader"));
    // The icon for X11 (the window's own) and for Wayland (through the desktop entry's name).
    QGuiApplication::setDesktopFileName(QStringLiteral("pelkorloader"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("pelkorloader"), QIcon(QStringLiteral(":/pelkorloader.svg"))));
    if (!LoadQtSwedish(app))
        std::fprintf(stderr, "Qt:s svenska översättning saknas (Debian: qt6-translations-l10n); Qt:s egna texter "
                             "visas på engelska\n");
    InstallWheelRule(app);

    InstallationSettings installation;
    try {
        installation = InstallationSettings::Load(FileArgument(app.arguments(), QStringLiteral("--installation")));
    } catch (const InstallationError& e) {
        // Also on the terminal, for a start from a script or a shell.
        std::fprintf(stderr, "%s\n", e.what());
        QMessageBox::critical(nullptr, QStringLiteral("PelkorLoader"), QString::fromUtf8(e.what()));
        return 1;
    }

    TMainForm form(installation, {.SettingsFile = FileArgument(app.arguments(), QStringLiteral("--settings")),
                                  .StartupChecks = true,
                                  .TraceFile = FileArgument(app.arguments(), QStringLiteral("--trace"))});
    if (installation.SecretsReadableByOthers())
        form.Log(QStringLiteral("Varning: %1 innehåller lösenord men kan läsas av andra användare (chmod 600)")
                     .arg(installation.SourceFile));
    form.show();
    // A logout or a kill during device work closes the window in order: the work is cancelled
    // and what it was writing put back before the program ends.
    const SignalsClose terminations([&form] { form.CloseOnSignal(); });
    const int status = app.exec();
    return status != 0 ? status : form.ExitStatus();
}
