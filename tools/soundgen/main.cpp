// soundgen: renders the game's sounds from the text recipes under assets/sounds/ into
// OGG Vorbis files, and builds a listening preview of the whole bank.
//   soundgen render <recipe.sfx|recipe.song> <out.ogg>
//   soundgen twin <recipe.song> <out.ogg>      the song as heard from the next room
//   soundgen preview <SOUNDS dir> <out.ogg>    every bank entry in order, each named first
//   soundgen info <file.ogg>...                length, level, brightness and loop seam of files
// A faulty recipe prints "file:line: message" and exits with status 1, writing nothing.
#include "EffectRecipe.h"
#include "OggFile.h"
#include "Song.h"
#include "Speech.h"
#include "redav/SoundTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace soundgen;

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

int render(const std::string& recipe, const std::string& out, bool twin) {
    RenderedSound sound;
    try {
        const auto lines = readRecipe(recipe);
        if (endsWith(recipe, ".song"))
            sound = renderSong(lines, twin);
        else if (twin)
            throw RecipeError(recipe, 1, "only songs have twins");
        else if (endsWith(recipe, ".sfx"))
            sound = renderEffect(lines);
        else
            throw RecipeError(recipe, 1, "recipes end in .sfx (effects) or .song (music)");
    } catch (const RecipeError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::string problem;
    if (!writeOgg(out, sound.samples, sound.quality, problem)) {
        std::fprintf(stderr, "%s: %s\n", recipe.c_str(), problem.c_str());
        return 1;
    }
    return 0;
}

void append(std::vector<float>& to, const std::vector<float>& what) {
    to.insert(to.end(), what.begin(), what.end());
}

int preview(const std::string& dir, const std::string& out) {
    constexpr std::size_t musicCut = 12 * sampleRate, fade = sampleRate;
    std::vector<float> all;
    for (std::size_t id = 0; id < soundTableCount; ++id) {
        std::string name(soundTable[id].file);
        std::replace(name.begin(), name.end(), '_', ' ');
        std::string problem;
        append(all, speak({"sound " + std::to_string(id) + ", " + name, "en-us", 170, 40, 1.0}, problem));
        if (!problem.empty()) std::fprintf(stderr, "preview: %s\n", problem.c_str());
        all.resize(all.size() + sampleRate / 4, 0.0f);

        std::vector<float> samples;
        long rate = 0;
        const std::string path = dir + "/" + std::string(soundTable[id].file) + ".ogg";
        if (!readOgg(path, samples, rate) || rate != sampleRate) {
            std::fprintf(stderr, "preview: cannot read %s\n", path.c_str());
            return 1;
        }
        if (samples.size() > musicCut) {
            samples.resize(musicCut);
            for (std::size_t i = 0; i < fade; ++i)
                samples[musicCut - 1 - i] *= static_cast<float>(i) / fade;
        }
        // Entries are heard at the gain the game gives them, capped at unity.
        const float gain = std::min(1.0f, static_cast<float>(soundTable[id].volume) / 10000.0f);
        for (float& s : samples)
            s *= std::max(gain, 0.25f);
        append(all, samples);
        all.resize(all.size() + sampleRate * 3 / 4, 0.0f);
    }
    std::string problem;
    if (!writeOgg(out, all, 0.2, problem)) {
        std::fprintf(stderr, "preview: %s\n", problem.c_str());
        return 1;
    }
    std::printf("preview: %zu entries, %.0f s in %s\n", soundTableCount,
                static_cast<double>(all.size()) / sampleRate, out.c_str());
    return 0;
}

// Figures for judging a render without listening: seconds, peak, RMS, zero crossings per
// second (a rough brightness) and the step across the loop seam against the largest nearby step.
int info(int count, char** paths) {
    int status = 0;
    for (int i = 0; i < count; ++i) {
        std::vector<float> s;
        long rate = 0;
        if (!readOgg(paths[i], s, rate) || s.size() < 2) {
            std::fprintf(stderr, "%s: cannot read\n", paths[i]);
            status = 1;
            continue;
        }
        double peak = 0, sum = 0, nearby = 0;
        long crossings = 0;
        for (std::size_t k = 0; k < s.size(); ++k) {
            peak = std::max(peak, static_cast<double>(std::fabs(s[k])));
            sum += static_cast<double>(s[k]) * s[k];
            if (k > 0 && (s[k] < 0) != (s[k - 1] < 0)) ++crossings;
        }
        const std::size_t w = std::min<std::size_t>(64, s.size() / 2);
        for (std::size_t k = 1; k < w; ++k) {
            nearby = std::max(nearby, static_cast<double>(std::fabs(s[k] - s[k - 1])));
            nearby = std::max(nearby, static_cast<double>(std::fabs(s[s.size() - k] - s[s.size() - k - 1])));
        }
        const double seconds = static_cast<double>(s.size()) / rate;
        std::printf("%-28s %7.3f s %8zu smp  peak %.2f  rms %.3f  zc/s %6.0f  seam %.3f (near %.3f)\n",
                    paths[i], seconds, s.size(), peak, std::sqrt(sum / s.size()), crossings / seconds,
                    std::fabs(s.back() - s.front()), nearby);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc == 4 && command == "render") return render(argv[2], argv[3], false);
    if (argc == 4 && command == "twin") return render(argv[2], argv[3], true);
    if (argc >= 3 && command == "info") return info(argc - 2, argv + 2);
    if (argc == 4 && command == "preview") return preview(argv[2], argv[3]);
    std::fprintf(stderr, "usage: soundgen render <recipe.sfx|recipe.song> <out.ogg>\n"
                         "       soundgen twin <recipe.song> <out.ogg>\n"
                         "       soundgen preview <SOUNDS dir> <out.ogg>\n");
    return 2;
}
