// soundgen as the build runs it: a faulty recipe fails with "file:line: message" and leaves
// no output behind, and the same recipe always renders to the same bytes.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SoundgenTool : public testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        // The directory is named by process id, so tests in one process reuse the same path;
        // TearDown removes it after each test and SetUp creates it again.
        dir = fs::temp_directory_path() / ("soundgen_test_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs soundgen with the arguments; returns its exit status and fills `errors`.
    int run(const std::string& args, std::string& errors) {
        const fs::path log = dir / "stderr.txt";
        // Only stderr is redirected, to a file inside the test directory; stdout is not captured.
        const std::string command = std::string(SOUNDGEN_PATH) + " " + args + " 2>" + log.string();
        // std::system returns a wait status, decoded below in the same way as for a child process.
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        errors = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string write(const std::string& name, const std::string& text) {
        // Text mode is enough here because recipes are plain text.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }

    static std::string bytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Returns the decoded length in samples per channel over the whole stream, or -1 if the file
    // does not open as Ogg Vorbis.
    static long pcmLength(const fs::path& path) {
        OggVorbis_File file;
        if (ov_fopen(path.c_str(), &file) != 0) return -1;
        const long length = static_cast<long>(ov_pcm_total(&file, -1));
        // ov_clear releases what ov_fopen opened.
        ov_clear(&file);
        return length;
    }
};

// One recipe to write, the line the error must name, and a piece of the expected message.
struct BadRecipe {
    const char* file;
    const char* text;
    int line;
    const char* says;
};

const BadRecipe badRecipes[] = {
    {"wave.sfx", "length 0.2\n# a comment\nlayer sqare freq=440\n", 3, "unknown wave 'sqare'"},
    {"nofreq.sfx", "length 0.2\nlayer saw gain=0.5\n", 2, "a saw layer needs freq="},
    {"key.sfx", "length 0.2\nlayer sine freq=440 gian=0.5\n", 2, "unknown key 'gian'"},
    {"number.sfx", "length 0.2\nlayer sine freq=44o\n", 2, "bad number '44o'"},
    {"sweep.sfx", "length 0.2\nlayer sine freq=440>0\n", 2, "must be above 0"},
    {"env.sfx", "length 0.2\n\nlayer sine freq=440 env=0.1,0.1,0.5\n", 3, "env takes 4 values"},
    {"directive.sfx", "lenght 0.2\nlayer sine freq=440\n", 1, "unknown directive 'lenght'"},
    {"nolength.sfx", "layer sine freq=440\n", 1, "needs len="},
    {"quote.sfx", "layer speech say=\"hello\n", 1, "unterminated quote"},
    {"shell.sfx", "layer speech say=\"hi; rm -rf x\"\n", 1, "speech text"},
    {"twice.sfx", "length 1\nlayer sine freq=440\nloop 1\n", 3, "length given twice"},
    {"fx.sfx", "length 1\nlayer sine freq=440\nfx echo=0.1,1.5\n", 3, "echo feedback"},
    {"note.song", "inst lead square\npattern A\nlead c4 . h4 .\norder A\n", 3, "'h4' is not a note"},
    {"steps.song", "inst lead square\npattern A\nlead c4 . e4 .\nlead c4 . .\norder A\n", 4, "3 steps"},
    {"together.song", "inst a square\npattern A\na c4 . .\npattern B\na c4 . . .\norder A+B\n", 6,
     "does not divide"},
    {"hold.song", "inst lead square\npattern A\nlead - c4 . .\norder A\n", 3, "'-' holds a note"},
    {"order.song", "inst lead square\npattern A\nlead c4 . . .\norder A B\n", 4, "unknown pattern 'B'"},
    {"outside.song", "inst lead square\nlead c4 . . .\n", 2, "outside a pattern"},
    {"notwin.song", "inst lead square\npattern A\nlead c4 . . .\norder A\n", 4, "no twin line"},
};

TEST_F(SoundgenTool, FaultyRecipeNamesFileAndLineAndWritesNothing) {
    for (const BadRecipe& bad : badRecipes) {
        SCOPED_TRACE(bad.file);
        const std::string recipe = write(bad.file, bad.text);
        const fs::path out = dir / "out.ogg";
        // notwin.song only fails under the twin command, so it alone is run with twin; every other
        // recipe is rendered.
        const bool twin = std::string(bad.file) == "notwin.song";
        std::string errors;
        EXPECT_EQ(run(std::string(twin ? "twin " : "render ") + recipe + " " + out.string(), errors), 1);
        // The message must start with the recipe path and line in the form path:line: so that
        // editors can jump to it.
        EXPECT_NE(errors.find(recipe + ":" + std::to_string(bad.line) + ": "), std::string::npos) << errors;
        EXPECT_NE(errors.find(bad.says), std::string::npos) << errors;
        // A failed run leaves neither the output nor its .part file.
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(dir / "out.ogg.part"));
    }
}

TEST_F(SoundgenTool, MissingRecipeIsReported) {
    std::string errors;
    const std::string missing = (dir / "missing.sfx").string();
    EXPECT_EQ(run("render " + missing + " " + (dir / "out.ogg").string(), errors), 1);
    EXPECT_NE(errors.find(missing + ":0: cannot read"), std::string::npos) << errors;
}

// Same recipe, same bytes: across runs and against the file the build put in the game folder.
TEST_F(SoundgenTool, RendersAreByteForByteRepeatable) {
    // Each recipe path is relative to SOUND_SOURCES and is paired with the file name it renders to
    // in the game's SOUNDS folder.
    const std::pair<const char*, const char*> recipes[] = {
        {"effects/rngg.sfx", "rngg"}, {"words/pizza.sfx", "pizza"}, {"music/parents.song", "parents"}};
    for (const auto& [recipe, name] : recipes) {
        SCOPED_TRACE(recipe);
        const std::string source = std::string(SOUND_SOURCES) + "/" + recipe;
        std::string errors;
        ASSERT_EQ(run("render " + source + " " + (dir / "a.ogg").string(), errors), 0) << errors;
        ASSERT_EQ(run("render " + source + " " + (dir / "b.ogg").string(), errors), 0) << errors;
        const std::string first = bytes(dir / "a.ogg");
        EXPECT_FALSE(first.empty());
        // Plain == is used so that a mismatch prints the message rather than the file contents.
        EXPECT_TRUE(first == bytes(dir / "b.ogg")) << "two renders differ";
        EXPECT_TRUE(first == bytes(fs::path(GAME_DIR) / "SOUNDS" / (std::string(name) + ".ogg")))
            << "differs from the file in the game folder";
    }
}

TEST_F(SoundgenTool, SongAndTwinLastWholeStepsExactly) {
    // Pattern A has 8 steps (c4 - e4 . g4+c5 - - .) and the order plays it twice, giving the 16
    // steps checked below.
    const std::string recipe = write("tiny.song", "bpm 120\ninst lead square env=0.01,0.1,0.5,0.3\n"
                                                  "fx echo=0.25,0.5\ntwin lp=500 gain=0.7\n"
                                                  "pattern A\nlead c4 - e4 . g4+c5 - - .\norder A A\n");
    std::string errors;
    ASSERT_EQ(run("render " + recipe + " " + (dir / "t.ogg").string(), errors), 0) << errors;
    // The twin is rendered from the same recipe and must come out exactly as long as the track.
    ASSERT_EQ(run("twin " + recipe + " " + (dir / "x.ogg").string(), errors), 0) << errors;
    // 120 bpm at 4 steps a beat: 5512.5 samples a step, rounded to 5513; 16 steps in all.
    EXPECT_EQ(pcmLength(dir / "t.ogg"), 16 * 5513);
    EXPECT_EQ(pcmLength(dir / "x.ogg"), 16 * 5513);
}

} // namespace
