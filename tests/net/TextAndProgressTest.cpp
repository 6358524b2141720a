/*
 * Checks that FromWindows1252 decodes bytes from the 0x80–0x9F range and Latin letters, and keeps
 * the unassigned 0x81 as U+0081.
 */
#include "QtPrinters.h"
#include "common/Windows1252.h"

#include <gtest/gtest.h>

TEST(Windows1252, DecodesTheVendorsEightBitText)
{
    const QByteArray bytes("\x80\x8A\x9F\xE5\xE4\xF6\xC5\xC4\xD6\x81 DB");
    const QString expected = QString::fromUtf8("€ŠŸåäöÅÄÖ") + QChar(0x81) + QStringLiteral(" DB");
    EXPECT_EQ(FromWindows1252(bytes), expected);
}

