// Platform layer: the case-insensitive directory listing, the counter, pad axis conversion.
#include "QuendaFramework/platform/Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Quenda::platform;

// Tests the platform helpers: listDirectory filters a folder with a case-insensitive wildcard. It
// returns names in byte order (uppercase before lowercase, as the expected list shows) and an
// empty list for a missing folder. wildcardMatch treats '*' as any run and '?' as one character,
// the counter never goes backwards, and pad axes of ±100 map to the ends of the stick and trigger
// ranges.
TEST(Platform, ListingMatchesCaseInsensitively) {
    testing_support::TempDir tmp;
    for (const char* name : {"VELMOS.REDAV", "paint.redav", "Clock.Redav", "notes.txt", "x.redav.bak"})
        testing_support::writeFile(tmp.path(name), "");
    std::vector<std::string> names = listDirectory(tmp.dir, "*.redav");
    EXPECT_EQ(names, (std::vector<std::string>{"Clock.Redav", "VELMOS.REDAV", "paint.redav"}));
    EXPECT_TRUE(listDirectory(tmp.path("absent"), "*").empty());
}

// The whole name must match and '.' is literal, so 'noext' fails '*.*'.
TEST(Platform, WildcardRules) {
    struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {{"*.redav", "A.REDAV", true},  {"*.redav", "a.redavx", false}, {"?.txt", "a.txt", true},
                 {"?.txt", "ab.txt", false},    {"*", "", true},                {"a*b*c", "aXbYc", true},
                 {"a*b*c", "aXbY", false},      {"*.*", "noext", false}};
    for (const auto& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Platform, CounterAdvances) {
    int64_t a = performanceCounter();
    int64_t b = performanceCounter();
    EXPECT_GE(b, a);
    EXPECT_GT(performanceFrequency(), 0);
}

TEST(Platform, PadAxisConversion) {
    EXPECT_EQ(axisToThumb(100.0f, false), 32767);
    EXPECT_EQ(axisToThumb(-100.0f, false), -32768);
    EXPECT_EQ(axisToThumb(0.0f, true), 0);
    EXPECT_EQ(axisToThumb(100.0f, true), -32768); // y flips: down on screen is negative
    EXPECT_EQ(axisToTrigger(-100.0f), 0);
    EXPECT_EQ(axisToTrigger(100.0f), 255);
}
