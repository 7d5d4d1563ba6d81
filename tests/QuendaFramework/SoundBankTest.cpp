// Sound bank on real OpenAL Soft (null backend; one test with the wave backend), and the
// bank without any device.
#include "QuendaFramework/SoundBank.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace Quenda;
using testing_support::TempDir;

namespace {
// Tests SoundBank against OpenAL Soft. loadSound decodes an OGG file into a buffer shared by path
// and gives each load a new sound id counted from 0, or -1 on failure; the play, loop, volume and
// frequency calls take those ids. Bank pairs a temporary folder of generated tones with an
// initialized bank and keeps what each load prints. One test uses a backend that cannot open and
// checks that stored values still read back, one sends the mix to a wave file, and two hand the
// bank a prefetch list so a worker decodes ahead of the loads.
struct Bank {
    TempDir tmp;
    SoundBank bank;
    Bank() {
        // The files are a mono 44100 Hz tone, a stereo 22050 Hz tone, and a 12-second mono file
        // that keeps playing through the checks.
        testing_support::writeOgg(tmp.path("tone.ogg"), 1, 44100, 0.5);
        testing_support::writeOgg(tmp.path("stereo.ogg"), 2, 22050, 0.25);
        testing_support::writeOgg(tmp.path("long.ogg"), 1, 44100, 12.0, 1500.0);
        testing::internal::CaptureStdout();
        bank.initAudio();
        testing::internal::GetCapturedStdout();
    }
    double load(const std::string& name) {
        testing::internal::CaptureStdout();
        // What each load prints is kept in last for the tests to search.
        double id = bank.loadSound(tmp.path(name));
        last = testing::internal::GetCapturedStdout();
        return id;
    }
    std::string last;
};
} // namespace

TEST(SoundBank, LoadsNamesAndSharesBuffers) {
    Bank b;
    EXPECT_EQ(b.load("tone.ogg"), 0.0);
    EXPECT_NE(b.last.find("\t\t\tMY NAME IS tone.ogg\n"), std::string::npos);
    EXPECT_NE(b.last.find("source = "), std::string::npos);
    // A second load of the same path gets a new id but reuses the buffer, and prints OLD BUFFER
    // first.
    EXPECT_EQ(b.load("tone.ogg"), 1.0);
    EXPECT_EQ(b.last.find("OLD BUFFER: " + b.tmp.path("tone.ogg") + "\n"), 0u);
    EXPECT_EQ(b.load("stereo.ogg"), 2.0);
    EXPECT_EQ(b.bank.buffers[b.tmp.path("stereo.ogg")].channels, 2);
    EXPECT_EQ(b.bank.buffers[b.tmp.path("stereo.ogg")].rate, 22050);
    EXPECT_EQ(b.bank.soundCount(), 3.0);
    // Names drop the folder, an id past the end gives an empty name, and the default volume reads
    // 10000.
    EXPECT_EQ(b.bank.soundName(1), "tone.ogg");
    EXPECT_EQ(b.bank.soundName(3), "");
    EXPECT_NEAR(b.bank.soundVolume(0), 10000.0, 1e-3);
    EXPECT_TRUE(b.bank.hasDevice());
}

TEST(SoundBank, UndecodableFilesAddNoEntry) {
    Bank b;
    testing_support::writeFile(b.tmp.path("junk.ogg"), "OggS but not really a vorbis stream");
    std::string whole = testing_support::readFile(b.tmp.path("long.ogg"));
    testing_support::writeFile(b.tmp.path("cut.ogg"), whole.substr(0, whole.size() / 2));
    testing_support::writeFile(b.tmp.path("head.ogg"), whole.substr(0, 40));
    // A missing file, a non-vorbis file and a file cut inside its header all fail, print both
    // messages and add no entry.
    for (const char* name : {"missing.ogg", "junk.ogg", "head.ogg"}) {
        EXPECT_EQ(b.load(name), -1.0) << name;
        EXPECT_NE(b.last.find(std::string("failed to open OGG: ") + b.tmp.path(name)), std::string::npos) << name;
        EXPECT_NE(b.last.find(std::string("An error occurred while trying to load ") + b.tmp.path(name)),
                  std::string::npos);
    }
    EXPECT_EQ(b.bank.soundCount(), 0.0);
    // A truncated file keeps what decodes.
    EXPECT_EQ(b.load("cut.ogg"), 0.0);
    auto& buffer = b.bank.buffers[b.tmp.path("cut.ogg")];
    EXPECT_GT(buffer.frames, 0u);
    EXPECT_LT(buffer.frames, 12u * 44100u);
}

TEST(SoundBank, IdsTruncateAndInvalidIdsDoNothing) {
    Bank b;
    // Three loads of the long file give ids 0 to 2, long enough to still be playing when checked.
    for (int i = 0; i < 3; ++i) b.load("long.ogg");
    // Ids truncate toward zero: 2.9 plays id 2 and -0.5 plays id 0, while -1 and 3 are rejected
    // with -1.
    EXPECT_EQ(b.bank.playSound(2.9), 1.0);
    EXPECT_EQ(b.bank.soundPlaying(2), 1.0);
    EXPECT_EQ(b.bank.soundPlaying(1), 0.0);
    EXPECT_EQ(b.bank.playSound(-0.5), 1.0);
    EXPECT_EQ(b.bank.soundPlaying(0), 1.0);
    EXPECT_EQ(b.bank.playSound(-1), -1.0);
    EXPECT_EQ(b.bank.playSound(3), -1.0);
    EXPECT_EQ(b.bank.setSoundVolume(7, 1), -1.0);
    EXPECT_EQ(b.bank.soundFrequency(-2), -1.0);
    // Stopping every sound returns 0 and ends sound 2.
    EXPECT_EQ(b.bank.stopEverySound(), 0.0);
    EXPECT_EQ(b.bank.soundPlaying(2), 0.0);

    // Stopping a looping sound also clears its looping flag.
    b.bank.loopSound(1);
    EXPECT_EQ(b.bank.soundLooping(1), 1.0);
    b.bank.stopSound(1);
    EXPECT_EQ(b.bank.soundLooping(1), 0.0);
}

TEST(SoundBank, VolumeAndFrequencyRoundTrips) {
    Bank b;
    b.load("tone.ogg");
    struct {
        double set, get;
    } volumes[] = {{-5, 0}, {0, 0}, {4250, 4250}, {15000, 15000}, {500, 500}};
    for (const auto& v : volumes) {
        b.bank.setSoundVolume(0, v.set);
        EXPECT_NEAR(b.bank.soundVolume(0), v.get, 0.01) << v.set;
    }
    struct {
        double set, get;
    } freqs[] = {{88200, 88200}, {22050, 22050}, {-3, 0}, {44100, 44100}};
    for (const auto& f : freqs) {
        b.bank.setSoundFrequency(0, f.set);
        EXPECT_NEAR(b.bank.soundFrequency(0), f.get, 0.01) << f.set;
    }
}

TEST(SoundBank, WithoutDeviceValuesStillWork) {
    // Naming a backend that does not exist leaves the bank with no device.
    setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
    TempDir tmp;
    testing_support::writeOgg(tmp.path("tone.ogg"), 1, 44100, 0.2);
    SoundBank bank;
    testing::internal::CaptureStdout();
    bank.initAudio();
    double id = bank.loadSound(tmp.path("tone.ogg"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(bank.hasDevice());
    EXPECT_NE(out.find("No audio device"), std::string::npos);
    EXPECT_EQ(id, 0.0);
    EXPECT_EQ(bank.loadSound(tmp.path("missing.ogg")), -1.0);
    // Without a device, volume and frequency are still stored and read back; play and loop return
    // 1, but nothing reports as playing or looping.
    bank.setSoundVolume(0, 4500);
    bank.setSoundFrequency(0, 22050);
    EXPECT_NEAR(bank.soundVolume(0), 4500, 0.01);
    EXPECT_NEAR(bank.soundFrequency(0), 22050, 0.01);
    EXPECT_EQ(bank.playSound(0), 1.0);
    EXPECT_EQ(bank.loopSound(0), 1.0);
    EXPECT_EQ(bank.soundPlaying(0), 0.0);
    EXPECT_EQ(bank.soundLooping(0), 0.0);
    EXPECT_EQ(bank.soundName(0), "tone.ogg");
}

TEST(SoundBank, PlayedSoundReachesTheMix) {
    TempDir tmp;
    std::string wav = tmp.path("mix.wav");
    // The config makes the wave backend write a mono 16-bit mix into mix.wav.
    testing_support::writeFile(tmp.path("alsoft.conf"), "[general]\ndrivers=wave\nsample-type=int16\nchannels=mono\n[wave]\nfile=" + wav + "\n");
    setenv("ALSOFT_CONF", tmp.path("alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    testing_support::writeOgg(tmp.path("tone.ogg"), 1, 44100, 1.0);
    {
        SoundBank bank;
        testing::internal::CaptureStdout();
        bank.initAudio();
        bank.loadSound(tmp.path("tone.ogg"));
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(bank.hasDevice());
        bank.playSound(0);
        // The sleep gives the mixer time to write output, and shutdown closes the device before
        // the file is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        bank.shutdown();
    }
    std::string data = testing_support::readFile(wav);
    // At least 4000 bytes past the 44-byte header must have been written.
    ASSERT_GT(data.size(), 44u + 4000u);
    // Skip the header; find the loudest 16-bit sample anywhere in the mix.
    int peak = 0;
    for (std::size_t i = 44; i + 1 < data.size(); i += 2) {
        // Each sample is little-endian 16-bit, built from two bytes and sign-extended through
        // int16_t.
        int s = static_cast<int16_t>(static_cast<uint8_t>(data[i]) | (static_cast<uint8_t>(data[i + 1]) << 8));
        peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 3000);
}

TEST(SoundBank, PrefetchKeepsLoadOrderAndResults) {
    Bank plain, ahead;
    const char* names[] = {"tone.ogg", "stereo.ogg", "long.ogg"};
    for (Bank* b : {&plain, &ahead}) {
        testing_support::writeOgg(b->tmp.path("late.ogg"), 1, 11025, 0.3);
        for (int i = 0; i < 8; ++i)
            testing_support::writeOgg(b->tmp.path("n" + std::to_string(i) + ".ogg"), 1, 8000, 0.1);
    }
    // The list as the loads will name it: a missing file in the middle, a file twice, more files
    // than the worker may run ahead, and one loaded although not on the list.
    std::vector<std::string> order = {"tone.ogg", "missing.ogg", "stereo.ogg", "tone.ogg", "long.ogg"};
    for (int i = 0; i < 8; ++i) order.push_back("n" + std::to_string(i) + ".ogg");
    std::vector<std::string> paths;
    for (const std::string& n : order) paths.push_back(ahead.tmp.path(n));
    // Only the ahead bank gets the list, and late.ogg is added to the loads afterwards, so it is
    // loaded without being prefetched.
    ahead.bank.prefetch(paths);
    order.push_back("late.ogg");
    for (const std::string& n : order) {
        // Both banks load the same name in turn, and their ids and failure messages must match.
        double a = plain.load(n), b = ahead.load(n);
        EXPECT_EQ(a, b) << n;
        EXPECT_EQ(plain.last.find("failed to open OGG") == std::string::npos,
                  ahead.last.find("failed to open OGG") == std::string::npos)
            << n;
    }
    // 13 entries: 14 loads minus the missing file.
    EXPECT_EQ(ahead.bank.soundCount(), 13.0);
    for (const char* n : names) {
        const auto& p = plain.bank.buffers[plain.tmp.path(n)];
        const auto& q = ahead.bank.buffers[ahead.tmp.path(n)];
        EXPECT_EQ(p.frames, q.frames) << n;
        EXPECT_EQ(p.channels, q.channels) << n;
        EXPECT_EQ(p.rate, q.rate) << n;
        EXPECT_NE(q.name, 0u) << n;
    }
    // Id 2 is the second load of tone.ogg, because the missing file took no id.
    EXPECT_EQ(ahead.bank.soundName(2), "tone.ogg");
}

TEST(SoundBank, PrefetchEndsWithoutItsLoads) {
    Bank b;
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        paths.push_back(b.tmp.path("s" + std::to_string(i) + ".ogg"));
        testing_support::writeOgg(paths.back(), 1, 8000, 0.1);
    }
    // The worker waits for loads that never come; a new list and the shutdown both end it.
    b.bank.prefetch(paths);
    // Loads of the first two paths run while the worker waits for the rest.
    EXPECT_EQ(b.load("s0.ogg"), 0.0);
    b.bank.prefetch(paths);
    EXPECT_EQ(b.load("s1.ogg"), 1.0);
    b.bank.shutdown();
    // After shutdown the bank holds no sounds.
    EXPECT_EQ(b.bank.soundCount(), 0.0);
}
