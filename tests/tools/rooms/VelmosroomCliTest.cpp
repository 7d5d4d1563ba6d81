// The velmosroom command line as the build runs it: a bad source fails with "file:line:" and
// leaves no output behind; a good one writes the room; decompile writes text that compiles back.
#include "RoomTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status;
    std::string output;
};

RunResult run(const std::string& args) {
    // The executable path is quoted so it may contain spaces, and 2>&1 merges stderr into the
    // captured text so the error messages can be searched.
    std::string cmd = std::string("\"") + VELMOSROOM_EXE + "\" " + args + " 2>&1";
    // Status stays -1 when the pipe cannot be opened or the child does not exit normally.
    RunResult r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    // Reads to end of stream; fgets returns at most 511 characters at a time, so a longer line
    // arrives in pieces that are appended in order.
    while (fgets(buf, sizeof buf, p))
        r.output += buf;
    int st = pclose(p);
    // pclose returns a wait status; only a normal exit is turned into the program's exit code.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class VelmosroomCli : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        // Each test gets its own directory named after the test, and remove_all first clears
        // anything an earlier run left behind.
        dir = fs::temp_directory_path() /
              ("velmosroom-cli-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path write(const std::string& name, const std::string& text) {
        // Binary mode writes the text exactly as given, with no newline translation.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    // Wraps a path in double quotes so the shell passes it as one argument.
    std::string q(const fs::path& p) { return "\"" + p.string() + "\""; }
};

TEST_F(VelmosroomCli, ABadSourceFailsWithFileAndLineAndWritesNothing) {
    fs::path src = write("bad.room", "; a comment\n\nobject obj_nothing 1 2\n");
    fs::path out = dir / "bad.velmosroom";
    RunResult r = run("compile " + q(src) + " " + q(out));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(src.string() + ":3: unknown object class 'obj_nothing'"), std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(out));
    // Neither the output nor its temporary file may be left after a failed compile.
    EXPECT_FALSE(fs::exists(dir / "bad.velmosroom.tmp"));
}

TEST_F(VelmosroomCli, CompileThenDecompileThenCompileGivesTheSameFile) {
    fs::path src = write("a.room", "object obj_door 5 6\ntile 0x1235 70 0\n");
    RunResult first = run("compile " + q(src) + " " + q(dir / "a.velmosroom"));
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find(":2: warning: "), std::string::npos) << first.output;
    EXPECT_EQ(run("decompile " + q(dir / "a.velmosroom") + " " + q(dir / "b.room")).status, 0);
    EXPECT_EQ(run("compile " + q(dir / "b.room") + " " + q(dir / "b.velmosroom")).status, 0);
    EXPECT_EQ(roomtest::readBytes(dir / "a.velmosroom"), roomtest::readBytes(dir / "b.velmosroom"));
    // The output bytes are also pinned exactly, so the round trip cannot agree on some other
    // encoding.
    EXPECT_EQ(roomtest::readBytes(dir / "a.velmosroom"),
              (std::vector<std::uint8_t>{0x41, 0, 5, 0, 6, 0, 0x35, 0x12, 70, 0, 0, 0, 0xFF, 0xFF}));
}

TEST_F(VelmosroomCli, DecompileWithoutOutputPrintsTheText) {
    RunResult r = run("decompile " + q(fs::path(ROOM_FIXTURES_DIR) / "id35_then_record.velmosroom"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("= 35"), std::string::npos) << r.output;
}

TEST_F(VelmosroomCli, MissingFilesAndWrongArgumentsFail) {
    // Usage errors exit with 2; errors in the input, such as an unreadable file, exit with 1.
    EXPECT_EQ(run("").status, 2);
    EXPECT_EQ(run("compile only-one-argument").status, 2);
    EXPECT_EQ(run("frobnicate a b").status, 2);
    RunResult r = run("compile " + q(dir / "none.room") + " " + q(dir / "x.velmosroom"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot read"), std::string::npos);
}

TEST_F(VelmosroomCli, CheckReportsWhatTheGameWouldSkip) {
    RunResult r = run("check " + q(fs::path(ROOM_FIXTURES_DIR) / "truncated.velmosroom"));
    // A file the game would partly skip is still only reported: check exits 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("no end marker"), std::string::npos) << r.output;
}

} // namespace
