#include "EmulatorFixture.h"

#include "serial/WireTrace.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The bytes of a trace in one direction, as one stream of hex pairs (masked ones as "**"), so two
// traces compare byte by byte however the reads happened to split them into lines.
struct TracedStreams {
    QStringList out;
    QStringList in;
};

TracedStreams Streams(const QString& path)
{
    QFile file(path);
    TracedStreams streams;
    if (!file.open(QIODevice::ReadOnly))
        return streams;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.section(QStringLiteral(" | "), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // time, direction, then the bytes
        (fields.value(1) == QStringLiteral("ut") ? streams.out : streams.in) << fields.mid(2);
    }
    return streams;
}

// The trace of a real attach, a settings write and the read back on the emulated Pelkor with
// the given PIN.
TracedStreams TraceWithPin(uint16_t pin)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spår.txt"));
    EmulatedDevice dev;
    dev.device->SetTrace(std::make_shared<WireTrace>(path));
    EXPECT_TRUE(dev.device->Connect(true, false, false, true));
    dev.device->PelkorEE.pin = pin;
    EXPECT_TRUE(dev.device->SavePelkorEE());
    EXPECT_TRUE(dev.device->LoadPelkorEE(true));
    EXPECT_EQ(dev.device->PelkorEE.pin, pin);
    dev.device->Disconnect();
    return Streams(path);
}

} // namespace

// Two devices alike in everything but the PIN give traces alike byte for byte: nothing that
// depends on the PIN (the PIN itself, the checksum over its area) reaches the file, in either
// direction, in any settings image.
TEST(WireTraceDevice, NoTracedByteDependsOnThePin)
{
    // 0x04D2 and 0x10E1: the exclusive-or of their bytes, which the area's checksum carries, differs.
    const TracedStreams first = TraceWithPin(1234);
    const TracedStreams second = TraceWithPin(4321);
    ASSERT_FALSE(first.out.isEmpty());
    ASSERT_EQ(first.out.size(), second.out.size());
    ASSERT_EQ(first.in.size(), second.in.size());
    for (qsizetype i = 0; i < first.out.size(); ++i)
        EXPECT_EQ(first.out[i], second.out[i]) << "sent byte " << i;
    for (qsizetype i = 0; i < first.in.size(); ++i)
        EXPECT_EQ(first.in[i], second.in[i]) << "received byte " << i;
    // Three hidden bytes per image: one written, two read (the attach's and the one after the write).
    EXPECT_EQ(first.out.count(QStringLiteral("**")), 3);
    EXPECT_GE(first.in.count(QStringLiteral("**")), 6);
    EXPECT_EQ(first.in.count(QStringLiteral("**")) % 3, 0);
}
