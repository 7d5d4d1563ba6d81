// Byte buffer: little-endian reads, refused reads at the end, the overrun report limit.
#include "QuendaFramework/Buffer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using Quenda::Buffer;
using testing_support::TempDir;
using testing_support::writeFile;

// Capacity is 256 beyond the size, 3 + 256 = 259. The first read takes 0x34, 0x12 as 0x1234; the
// second finds one byte left, returns 0 and leaves the cursor at 2, as does the signed read.
TEST(Buffer, ReadsLittleEndianAndRefusesPastTheEnd) {
    TempDir tmp;
    writeFile(tmp.path("three"), std::string("\x34\x12\xFF", 3));
    Buffer b;
    ASSERT_TRUE(b.readfromfile(tmp.path("three")));
    EXPECT_EQ(b.size, 3u);
    EXPECT_EQ(b.capacity(), 259u);
    EXPECT_EQ(b.readuint16(), 0x1234);
    EXPECT_EQ(b.readuint16(), 0);
    EXPECT_EQ(b.cursor, 2u);
    EXPECT_EQ(b.readint16(), 0);
    EXPECT_EQ(b.cursor, 2u);
}

TEST(Buffer, SignedAndUnsignedViewsOfTheSameBytes) {
    TempDir tmp;
    // The bytes FE FF read as int16 give -2, and as uint16 give 65534.
    writeFile(tmp.path("fe"), std::string("\xFE\xFF\xFE\xFF", 4));
    Buffer b;
    ASSERT_TRUE(b.readfromfile(tmp.path("fe")));
    EXPECT_EQ(b.readint16(), -2);
    EXPECT_EQ(b.readuint16(), 65534);
}

TEST(Buffer, MissingFileAndEmptyFile) {
    TempDir tmp;
    Buffer b;
    testing::internal::CaptureStdout();
    // A failed open leaves the mode NONE, and later reads return 0 with a mode message.
    EXPECT_FALSE(b.readfromfile(tmp.path("absent")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DEBUG Quenda-Buffer.cpp:127 -- FILE I/O ERROR - readfromfile(): Failed to open file.\n\n");
    EXPECT_EQ(b.mode, Buffer::NONE);
    testing::internal::CaptureStdout();
    EXPECT_EQ(b.readint16(), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("readint16(): Buffer mode not set to READ"),
              std::string::npos);

    writeFile(tmp.path("empty"), "");
    // An empty file opens fine: size 0, capacity 256.
    ASSERT_TRUE(b.readfromfile(tmp.path("empty")));
    EXPECT_EQ(b.size, 0u);
    EXPECT_EQ(b.capacity(), 256u);
    EXPECT_EQ(b.readuint16(), 0);
}

TEST(Buffer, OverrunReportsStopAfterTenButSignedReadsAlwaysReport) {
    TempDir tmp;
    writeFile(tmp.path("one"), "x");
    Buffer b;
    ASSERT_TRUE(b.readfromfile(tmp.path("one")));
    // The report counter is global, so it is reset before counting.
    Quenda::bufferOverrunReports = 0;
    testing::internal::CaptureStdout();
    // Twelve overruns at position 0 yield only 10 reports.
    for (int i = 0; i < 12; ++i) b.readuint16();
    std::string out = testing::internal::GetCapturedStdout();
    std::size_t reports = 0;
    for (std::size_t p = out.find("position = 0\n"); p != std::string::npos; p = out.find("position = 0\n", p + 1))
        ++reports;
    EXPECT_EQ(reports, 10u);
    EXPECT_NE(out.find("DEBUG Quenda-Buffer.cpp:383 -- BUFFER READ ERROR - readuint16()"), std::string::npos);

    testing::internal::CaptureStdout();
    b.readint16();
    b.readint16();
    out = testing::internal::GetCapturedStdout();
    // The signed read still reports after the limit: once at the very start of the output and
    // again later.
    EXPECT_EQ(out.find("DEBUG Quenda-Buffer.cpp:331"), 0u);
    EXPECT_NE(out.rfind("DEBUG Quenda-Buffer.cpp:331"), 0u);
}
