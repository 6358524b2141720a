/*
 * Scans the arguments with the C library alone and prints the help or version text on stdout; the
 * first of those options found wins, and every other argument is passed over.
 */
#include "WindowHelp.h"

#include "app/ProgramVersion.h"
#include "common/Words.h"

#include <cstdio>
#include <cstring>

namespace {

// QT_TRANSLATE_NOOP only marks the text for translation under the WindowHelp context; the same
// context goes to Words when the text is printed.
const char* const Help = QT_TRANSLATE_NOOP(
    "WindowHelp",
    "användning: pelkorloader [--installation FIL] [--settings FIL] [--trace FIL]\n"
    "           pelkorloader --help | --version\n"
    "\n"
    "Fönsterprogrammet för Pelkor- och Vigilnav-fartkameravarnare: fartkameradatabas, firmware,\n"
    "körjournal, inställningar och egna kamerapositioner. Samma arbeten från en terminal:\n"
    "pelkorloader-cli --help.\n"
    "\n"
    "  --installation FIL  installationsinställningarna (utan den: $PELKORLOADER_INSTALLATION,\n"
    "                      ~/.config/pelkorloader/installation.ini, /etc/pelkorloader/installation.ini)\n"
    "  --settings FIL      användarens inställningsfil (utan den:\n"
    "                      ~/.config/pelkorloader/PelkorLoader.ini)\n"
    "  --trace FIL         skriver varje byte till och från enheten till FIL, för support\n"
    "  --help, -h          visar den här texten\n"
    "  --version           visar programmets version\n");

} // namespace

std::optional<int> AnswerHelpOrVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Words("WindowHelp", Help).toUtf8().constData(), stdout);
            // Status 1 when flushing fails, for example with stdout closed or a full disk, so a
            // print that never arrived is not reported as success.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("pelkorloader %d.%d (%s)\n", ProgramMajor, ProgramMinor, qPrintable(ProgramVersionText()));
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return std::nullopt;
}
