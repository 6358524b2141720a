#include "DeviceProfile.h"
#include "ProfileOptions.h"

#include <gtest/gtest.h>

// A drive log needs the EEPROM that only Vigilnav firmware 2.5 and later keeps: older models
// refuse the logbook options with a Swedish reason instead of failing at start.
TEST(ProfileOptions, ALogbookOnlyWhereTheModelKeepsOne)
{
    const struct {
        QStringList args;
        bool taken;
    } cases[] = {
        {{QStringLiteral("--model"), QStringLiteral("1"), QStringLiteral("--logger")}, false},
        {{QStringLiteral("--model"), QStringLiteral("2"), QStringLiteral("--log"), QStringLiteral("resor")}, false},
        {{QStringLiteral("--model"), QStringLiteral("3"), QStringLiteral("--logger")}, true},
        {{QStringLiteral("--model"), QStringLiteral("2")}, true},
    };
    for (const auto& c : cases) {
        QStringList args = c.args;
        devicesim::EmulatorOptions options;
        devicesim::DeviceProfile profile;
        QString error;
        EXPECT_EQ(devicesim::TakeProfileOptions(args, options, profile, error), c.taken) << qPrintable(c.args.join(' '));
        if (!c.taken) {
            EXPECT_TRUE(error.contains(QStringLiteral("har ingen körjournal"))) << qPrintable(error);
        }
    }
}
