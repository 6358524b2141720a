/*
 * Saves the memory reserved for new positions as a user setting. It takes a single argument N from
 * 0 to MaxReserve and prints the saved count. A failed save exits with 1.
 */
#include "CliCommand.h"

#include "app/UserSettings.h"

#include <cstdio>

namespace {

constexpr int MaxReserve = 50000;

int Reserve(CliContext& context)
{
    bool number = false;
    // With any argument count other than one, number stays false, so the check below rejects it.
    // toInt also leaves it false for text such as "12a".
    const int value = context.args.size() == 1 ? context.args.first().toInt(&number) : 0;
    if (!number || value < 0 || value > MaxReserve)
        return UsageError(QStringLiteral("reserve"), QStringLiteral("N ska vara ett heltal från 0 till %1").arg(MaxReserve));
    UserSettings settings(context.settingsFile);
    if (!settings.SetPersonalCams(value)) {
        std::printf("Kunde inte spara inställningen i %s\n", qPrintable(settings.Path()));
        return 1;
    }
    std::printf("Reserverat minne för nya positioner: %d\n", value);
    return 0;
}

const CliCommandRegistration reg(QStringLiteral("reserve"), QStringLiteral("reserve N"), Reserve);

} // namespace
