// Sound bank benchmark: the whole bank loaded in table order as the loading scene does it (on
// OpenAL's null device unless another driver is asked for), its time and the resident memory
// afterwards, then one-thread decoding alone and the reading of the files' bytes as baselines.
// Targets: the bank loaded in under 0.5 s, the process under 160 MB resident.
#include "QuendaFramework/SoundBank.h"
#include "bench/Quiet.h"
#include "redav/REDAVLoading.h"
#include "redav/SoundTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Resident memory of this process in MB (VmRSS), or -1 when it cannot be read.
double residentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1.0;
}

std::string path(std::string_view file) {
    return "SOUNDS/" + std::string(file) + ".ogg";
}

struct Timing {
    double wall = 0, cpu = 0; // seconds; cpu counts every thread of the process
};

template <class F> Timing timed(F f) {
    auto t0 = Clock::now();
    std::clock_t c0 = std::clock();
    f();
    return {secondsSince(t0), static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC};
}

Timing best(const std::vector<Timing>& runs) {
    return *std::min_element(runs.begin(), runs.end(),
                             [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
}

double median(std::vector<Timing> runs) {
    std::sort(runs.begin(), runs.end(), [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
    return runs[runs.size() / 2].wall;
}

} // namespace

int main() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (chdir(GAME_DIR) != 0) {
        std::printf("cannot enter %s\n", GAME_DIR);
        return 1;
    }
    Quenda::SoundBank& bank = Quenda::soundBank();
    quietly([&] { bank.initAudio(); });
    const double rssBefore = residentMb();

    // 1. The game's load: every row in table order, each file decoded once. The first load
    // gives the memory figures; the timings are the best and the median of kRuns loads.
    constexpr int kRuns = 5;
    std::vector<Timing> loads;
    double rssAfter = 0;
    for (int run = 0; run < kRuns; ++run) {
        if (run > 0)
            quietly([&] {
                bank.shutdown();
                bank.initAudio();
            });
        loads.push_back(timed([] { quietly([] { loadSoundTable(nullptr); }); }));
        if (run == 0) rssAfter = residentMb();
    }

    double audioSeconds = 0, pcmMb = 0;
    for (const auto& [p, buffer] : bank.buffers) {
        if (buffer.rate > 0) audioSeconds += static_cast<double>(buffer.frames) / buffer.rate;
        pcmMb += buffer.frames * buffer.channels * 2.0 / (1024.0 * 1024.0);
    }

    // 2. Decoding alone on one thread, the distinct files in table order.
    std::vector<std::string> distinct;
    std::set<std::string> seen;
    for (const SoundTableEntry& row : soundTable)
        if (seen.insert(std::string(row.file)).second) distinct.push_back(path(row.file));
    std::vector<Timing> decodes;
    for (int run = 0; run < kRuns; ++run)
        decodes.push_back(timed([&] {
            std::vector<int16_t> samples;
            for (const std::string& p : distinct) {
                int channels = 0, rate = 0;
                Quenda::decodeOgg(p, samples, channels, rate);
            }
        }));

    // 3. Baseline: reading the same files' bytes (from the page cache after the runs above).
    double fileMb = 0;
    const Timing reading = timed([&] {
        for (const std::string& p : distinct) {
            std::ifstream in(p, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            fileMb += bytes.size() / (1024.0 * 1024.0);
        }
    });
    const Timing load = best(loads), decode = best(decodes);

    std::printf("sound bank: %d entries, %zu files, %.1f MB of OGG, %.1f s of audio, %.1f MB of PCM\n",
                static_cast<int>(bank.soundCount()), distinct.size(), fileMb, audioSeconds, pcmMb);
    std::printf("audio device: %s; %u hardware threads\n", bank.hasDevice() ? "OpenAL" : "none",
                std::thread::hardware_concurrency());
    std::printf("\n%-30s %9s %9s %9s %8s\n", "seconds (best of 5)", "wall", "median", "cpu", "target");
    std::printf("%-30s %9.3f %9.3f %9.3f %8s\n", "bank load in table order", load.wall, median(loads),
                load.cpu, "< 0.5");
    std::printf("%-30s %9.3f %9.3f %9.3f\n", "decoding alone, one thread", decode.wall, median(decodes),
                decode.cpu);
    std::printf("%-30s %9.4f\n", "reading the files", reading.wall);
    std::printf(
        "ratios: load / one-thread decoding %.2f, load / reading %.0f; decoding runs %.0fx real time\n",
        load.wall / decode.wall, load.wall / reading.wall, audioSeconds / decode.wall);
    std::printf("\n%-30s %9s %8s\n", "resident memory", "MB", "target");
    std::printf("%-30s %9.1f\n", "before loading", rssBefore);
    std::printf("%-30s %9.1f %8s\n", "after loading the bank", rssAfter, "< 160");
    std::printf("%-30s %9.1f  (decoded PCM: %.1f MB)\n", "growth", rssAfter - rssBefore, pcmMb);
    return 0;
}
