// The sound bank: an ordered list of sounds, each with one OpenAL source; decoded audio is
// shared per file path. Ids and values are doubles; an invalid id does nothing and gives -1.
// Without an audio device every operation still works on the stored values and nothing plays.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quenda {

struct SoundBuffer {
    unsigned name = 0; // OpenAL buffer (0 when not uploaded)
    bool decoded = false;
    int channels = 0, rate = 0;
    std::size_t frames = 0;
};

struct Sound {
    unsigned source = 0; // 0 without an audio device
    std::string name;
    bool ignoreMaster = false;
    // The source's settings as OpenAL holds them (single precision).
    float gain = 1.0f, pitch = 1.0f;
    bool looping = false;
};

// Decodes a whole OGG Vorbis file to interleaved signed 16-bit samples. False when the file
// cannot be opened as Vorbis, has more than two channels or holds no samples.
bool decodeOgg(const std::string& path, std::vector<int16_t>& samples, int& channels, int& rate);

class SoundBank {
  public:
    SoundBank();
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    double initAudio();
    double loadSound(const std::string& path);
    double loadMusic(const std::string& path);
    double playSound(double id);
    double loopSound(double id);
    double stopSound(double id);
    double stopEverySound();
    double soundPlaying(double id);
    double soundLooping(double id);
    double setSoundVolume(double id, double volume);
    double soundVolume(double id);
    double setSoundFrequency(double id, double frequency);
    double soundFrequency(double id);
    double soundCount() const { return static_cast<double>(sounds.size()); }
    std::string soundName(double id) const;

    // Starts decoding the files `paths` names, in that order, on a second thread, so that the
    // loads that follow (still in their own order, which fixes the ids) find them decoded. At
    // most a few files wait decoded ahead of the loads; a later prefetch or shutdown ends it.
    void prefetch(const std::vector<std::string>& paths);

    // The id of the first entry loaded from `path`, or -1 (the game names sounds by file).
    int idOf(const std::string& path) const;
    bool hasDevice() const { return device != nullptr; }
    // Releases every source and buffer and closes the device.
    void shutdown();

    std::vector<Sound> sounds;
    std::vector<std::string> paths; // path of each entry, in id order
    std::map<std::string, SoundBuffer> buffers;
    double masterVolume = 1.0;
    int32_t sourcesCreated = 0;

  private:
    Sound* entry(double id);
    const Sound* entry(double id) const;
    double load(const std::string& path);
    std::unique_ptr<struct DecodeAhead> ahead; // files being decoded for the loads to come
    void* device = nullptr;
    void* context = nullptr;
};

// The engine-wide bank.
SoundBank& soundBank();

} // namespace Quenda
