// Ini format: line ends, section headers, key/value trimming, numbers versus text,
// first value wins, defaults; and location().
#include "QuendaFramework/Ini.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quenda;

namespace {
// Checks the ini reader: iniParse splits text into named sections of keys, and each value is
// either a number or text; ini_open, the two read calls and ini_close work on one opened file
// through that parse. The two helpers parse with the printed output discarded and look keys up
// without inserting, so a missing section or key shows as nullptr. Cases trace line ends, trimming
// around '=', which values count as numbers, the first value for a key being kept, defaults for
// missing or wrong-kind values, and how location() climbs from the working directory.
IniData parse(const std::string& text) {
    IniData d;
    testing::internal::CaptureStdout();
    iniParse(text, d);
    testing::internal::GetCapturedStdout();
    return d;
}
const IniValue* find(const IniData& d, const std::string& s, const std::string& k) {
    auto si = d.sections.find(s);
    if (si == d.sections.end()) return nullptr;
    auto ki = si->second.find(k);
    return ki == si->second.end() ? nullptr : &ki->second;
}
} // namespace

TEST(Ini, KeyLines) {
    struct Case {
        const char* line;
        const char* key;
        bool isNumber;
        const char* text;
        double number;
    } cases[] = {
        {"Switch0 = TRUE", "Switch0", false, "TRUE", 0},
        {"Switch0=TRUE", "Switch0", false, "TRUE", 0},
        {"Switch0  =  TRUE", "Switch0 ", false, " TRUE", 0},
        {"MapX = 63300", "MapX", true, "", 63300},
        {"Misc0 = -3", "Misc0", false, "-3", 0},
        {"V = 1.2.3", "V", true, "", 1.2},
        {"E =", "E", true, "", 0},
        {"= x", "", false, "x", 0},
        {"; x = 1", "; x", true, "", 1},
        {"T =\tab", "T", false, "\tab", 0},
    };
    // Only one space on each side of '=' is dropped, so 'Switch0  =  TRUE' keeps 'Switch0 ' and '
    // TRUE'. In these cases digit-led values and the empty value read as numbers: '1.2.3' gives
    // 1.2 and '' gives 0. '-3' stays text, and ';' starts no comment.
    for (const Case& c : cases) {
        // Every line sits under a [Main] header with CRLF ends, so only the key line differs
        // between cases.
        IniData d = parse(std::string("[Main]\r\n") + c.line + "\r\n");
        const IniValue* v = find(d, "Main", c.key);
        ASSERT_NE(v, nullptr) << c.line;
        EXPECT_EQ(v->isNumber, c.isNumber) << c.line;
        EXPECT_EQ(v->text, c.text) << c.line;
        EXPECT_DOUBLE_EQ(v->number, c.number) << c.line;
    }
}

TEST(Ini, LineEndsSectionsAndFirstValueWins) {
    // CR alone and CRLF both end lines, keys before any header land in the unnamed section "", a
    // repeated [A] adds to the same section, and the last line needs no line end.
    IniData d = parse("top=1\r[A]\rk=first\r\nk=second\r\n[B]\r\nk=b\r\n[A]\r\nj=again\r\nlast=no end");
    EXPECT_EQ(find(d, "", "top")->number, 1);
    EXPECT_EQ(find(d, "A", "k")->text, "first");
    EXPECT_EQ(find(d, "A", "j")->text, "again");
    EXPECT_EQ(find(d, "A", "last")->text, "no end");
    EXPECT_EQ(find(d, "B", "k")->text, "b");
    EXPECT_EQ(find(d, "a", "k"), nullptr); // names are case-sensitive

    // LF alone does not end a line: the whole file is one key line of the unnamed section.
    IniData lf = parse("[Main]\nSwitch0=TRUE\n");
    EXPECT_EQ(lf.sections.count("Main"), 0u);
    EXPECT_EQ(find(lf, "", "[Main]\nSwitch0")->text, "TRUE\n");
}

TEST(Ini, ReadsGiveDefaultsForMissingOrWrongKind) {
    testing_support::TempDir tmp;
    testing_support::writeFile(tmp.path("o_o.ini"), "[Main]\r\nMapX = 63300\r\nPlayerName = 42\r\nName = ZED\r\n");
    testing::internal::CaptureStdout();
    ini_open(tmp.path("o_o.ini"));
    std::string out = testing::internal::GetCapturedStdout();
    // ini_open prints a banner first and then one line for each variable it read.
    EXPECT_EQ(out.find("TAPE DECK!\n~~~~INI READING: "), 0u);
    EXPECT_NE(out.find(" INI VARIABLE Name = ZED\n"), std::string::npos);
    // A numeric value is not served as a string and a text value is not served as a number; each
    // read falls back to its default.
    EXPECT_EQ(ini_read_string("Main", "MapX", "dflt"), "dflt");
    EXPECT_EQ(ini_read_real("Main", "MapX", 1), 63300);
    EXPECT_EQ(ini_read_real("Main", "PlayerName", 7), 42);
    EXPECT_EQ(ini_read_string("Main", "PlayerName", "BLANK"), "BLANK");
    EXPECT_EQ(ini_read_real("Main", "Name", 5), 5);
    EXPECT_EQ(ini_read_string("Nope", "Name", "d"), "d");
    ini_close();
    // Once the file is closed, every read gives its default.
    EXPECT_EQ(ini_read_string("Main", "Name", "gone"), "gone");

    testing::internal::CaptureStdout();
    // A missing file only prints an error, and reads stay on their defaults.
    ini_open(tmp.path("missing.ini"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ini_close() : Unable to open .ini at location " + tmp.path("missing.ini") + ".\n");
    EXPECT_EQ(ini_read_real("Main", "MapX", 9), 9);
    ini_close();
}

TEST(Ini, LocationWalksUpFromTheCurrentDirectory) {
    testing_support::TempDir tmp;
    // Working from a 'game' subfolder makes one level up the temp folder itself.
    std::string sub = tmp.path("game");
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(sub.c_str()), 0);
    testing::internal::CaptureStdout();
    // Level 0 resolves against the current directory and level 1 against its parent, as the
    // expected paths show; both calls print their steps.
    std::string here = location("readme.ini", 0);
    std::string up = location("dat/o_o.ini", 1);
    std::string out = testing::internal::GetCapturedStdout();
    // The old directory comes back before any EXPECT, so a failing check cannot leave later tests
    // inside the temp folder.
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(here, sub + "/readme.ini");
    EXPECT_EQ(up, tmp.dir + "/dat/o_o.ini");
    EXPECT_NE(out.find("LOCATION = " + sub + "/\n"), std::string::npos);
    EXPECT_NE(out.find("RETVAL = " + up + "\n"), std::string::npos);
}
