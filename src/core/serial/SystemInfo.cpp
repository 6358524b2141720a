/*
 * Fills the user, host and operating-system fields of TSolcom from POSIX calls, and falls back
 * when a call fails: to the USER environment variable, to an empty name, or to plain "Linux".
 */
#include "serial/Solcom.h"

#include "serial/SerialAdapters.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

void TSolcom::GetSystemInfo()
{
    const passwd* account = ::getpwuid(::geteuid());
    UserName = account != nullptr ? QString::fromLocal8Bit(account->pw_name) : QString::fromLocal8Bit(qgetenv("USER"));

    // gethostname gets one byte less than this zeroed buffer, so the name stays terminated even if
    // it is cut.
    char host[257] = {};
    ComputerName = ::gethostname(host, sizeof host - 1) == 0 ? ComputerNameFromHostName(QString::fromLocal8Bit(host))
                                                             : QString();

    utsname system{};
    OperatingSystem = ::uname(&system) == 0 ? QStringLiteral("Linux ") + QString::fromLocal8Bit(system.release)
                                            : QStringLiteral("Linux");
    Sixtyfour = true;
}
