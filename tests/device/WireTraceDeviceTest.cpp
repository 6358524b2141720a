#include "EmulatorFixture.h"

#include "serial/WireTrace.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The trace of a real attach and settings write on the emulated Pelkor: every frame is there, the
// PIN inside the settings image in neither direction.
TEST(WireTraceDevice, TheSettingsImagePinIsMaskedBothWays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spår.txt"));
    EmulatedDevice dev;
    dev.device->SetTrace(std::make_shared<WireTrace>(path));
    ASSERT_TRUE(dev.device->Connect(true, false, false, true));
    dev.device->PelkorEE.pin = 0xA5C3;
    ASSERT_TRUE(dev.device->SavePelkorEE());
    ASSERT_TRUE(dev.device->LoadPelkorEE(true));
    EXPECT_EQ(dev.device->PelkorEE.pin, 0xA5C3);
    dev.device->Disconnect();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString trace = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(trace.contains(QStringLiteral("C3 A5"))) << trace.toStdString();
    const QStringList lines = trace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int maskedOut = 0;
    int maskedIn = 0;
    for (const QString& line : lines)
        (line.contains(QStringLiteral(" ut ")) ? maskedOut : maskedIn) +=
            int(line.section(QStringLiteral(" | "), 0, 0).count(QStringLiteral("**")));
    // Two hidden bytes per image: one written, two read (the attach's and the one after the write).
    EXPECT_EQ(maskedOut, 2);
    EXPECT_GE(maskedIn, 4);
    EXPECT_TRUE(lines.first().contains(QStringLiteral(" ut ")));
}
