// Sound bank over OpenAL, OGG decoding over libvorbisfile.
#include "QuendaFramework/SoundBank.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace Quenda {

// A function-local static: built on first call and destroyed at exit, when its destructor runs
// shutdown.
SoundBank& soundBank() {
    static SoundBank bank;
    return bank;
}

bool decodeOgg(const std::string& path, std::vector<int16_t>& samples, int& channels, int& rate) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        // A cut-off file fails the seekable open (its end is missing); read it as a stream,
        // which keeps every page that arrived whole.
        FILE* raw = std::fopen(path.c_str(), "rb");
        if (!raw) return false;
        if (ov_open_callbacks(raw, &file, nullptr, 0, OV_CALLBACKS_STREAMONLY) != 0) {
            std::fclose(raw);
            return false;
        }
    }
    vorbis_info* info = ov_info(&file, -1);
    // Only mono and stereo are kept, because load uploads them as AL_FORMAT_MONO16 or
    // AL_FORMAT_STEREO16.
    if (!info || info->channels < 1 || info->channels > 2) {
        ov_clear(&file);
        return false;
    }
    channels = info->channels;
    rate = static_cast<int>(info->rate);
    // A stream-only open cannot report a total and gives a negative value. Memory is reserved only
    // for a positive total below 2^28 frames; otherwise the vector grows as chunks arrive.
    ogg_int64_t total = ov_pcm_total(&file, -1);
    samples.clear();
    if (total > 0 && total < (ogg_int64_t(1) << 28)) samples.reserve(static_cast<std::size_t>(total) * channels);
    char chunk[16384];
    int section = 0;
    for (;;) {
        // Asks for little-endian (0), 2-byte (2), signed (1) samples, which match int16_t. got
        // counts bytes, so a full 16384-byte chunk adds 8192 samples, or 4096 stereo frames.
        long got = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &section);
        if (got == OV_HOLE) continue; // a gap in the stream: keep going
        if (got <= 0) break;          // end of stream, or damage past which nothing decodes
        // A chained file may switch channel count between sections. Decoding stops at the first
        // differing section, so the samples keep one layout.
        if (ov_info(&file, section)->channels != channels) break;
        const int16_t* pcm = reinterpret_cast<const int16_t*>(chunk);
        samples.insert(samples.end(), pcm, pcm + got / 2);
    }
    ov_clear(&file);
    // Drop a partial frame a damaged stream may leave.
    samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(channels));
    return !samples.empty();
}

// One worker thread decodes the prefetched files in order while the loading thread uploads
// them; the loading thread decodes the files the worker has not reached, so the two share the
// list and neither waits long. Only the loading thread calls OpenAL.
struct DecodeAhead {
    // Fields other than state are written without the lock by the thread that set state to 1. They
    // are read only after seeing state 2 under the lock.
    struct Item {
        std::string path;
        int state = 0; // 0 waiting, 1 being decoded, 2 decoded (by whichever thread took it)
        bool ok = false;
        std::vector<int16_t> samples;
        int channels = 0, rate = 0;
    };
    // How far the worker may run ahead of the loads: bounds the decoded samples held at once.
    static constexpr std::size_t kLookahead = 6;

    std::vector<Item> items;
    std::map<std::string, std::size_t> index; // fixed before the worker starts
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t consumed = 0; // items before this one are handed over or no longer awaited
    std::size_t taken = 0;    // items handed over
    bool cancelled = false;
    std::thread worker;

    // A repeated path fails to insert into index and is dropped. Each file is decoded once, at the
    // place where it first appears.
    explicit DecodeAhead(std::vector<std::string> paths) {
        for (std::string& p : paths)
            if (index.emplace(p, items.size()).second) {
                items.emplace_back();
                items.back().path = std::move(p);
            }
        // The thread starts last, after items and index are complete. From then on, index is only
        // read.
        worker = std::thread([this] { run(); });
    }
    // Cancellation is seen only at the worker's wait. A decode already under way finishes first,
    // so destruction can wait for one file.
    ~DecodeAhead() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            cancelled = true;
        }
        changed.notify_all();
        worker.join();
    }
    // Read without the lock. taken is written only in take, which runs on the loading thread, the
    // same thread that calls this.
    bool finished() const { return taken == items.size(); }

    void decode(Item& item) { item.ok = decodeOgg(item.path, item.samples, item.channels, item.rate); }

    void run() {
        // Works in list order. It waits while i is at least consumed + 6: with consumed 0 it may
        // do items 0 to 5, and after item 2 is taken (consumed 3) it may go up to item 8.
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return cancelled || i < consumed + kLookahead; });
            if (cancelled) return;
            // Skips items the loading thread has already claimed or finished.
            if (items[i].state != 0) continue;
            items[i].state = 1;
            // Decodes unlocked so that take can proceed meanwhile. State 1 keeps the other thread
            // off this item.
            lock.unlock();
            decode(items[i]);
            lock.lock();
            items[i].state = 2;
            changed.notify_all();
        }
    }

    // The decoded samples of `path`; false when `path` is not on the list. A file the worker
    // has not begun is decoded here; while the worker is busy with it, this thread decodes the
    // next waiting file instead of idling.
    bool take(const std::string& path, std::vector<int16_t>& samples, int& channels, int& rate, bool& ok) {
        // A path not on the list makes load decode the file directly.
        auto found = index.find(path);
        if (found == index.end()) return false;
        Item& item = items[found->second];
        std::unique_lock<std::mutex> lock(mutex);
        // Each pass either decodes the wanted file here if no thread has begun it, or, if the
        // worker has it, decodes the next waiting file within the lookahead. When there is none,
        // it waits.
        while (item.state != 2) {
            Item* work = item.state == 0 ? &item : nextWaiting(found->second + 1);
            if (!work) {
                changed.wait(lock, [&] { return item.state == 2; });
                break;
            }
            work->state = 1;
            lock.unlock();
            decode(*work);
            lock.lock();
            work->state = 2;
            changed.notify_all();
        }
        ok = item.ok;
        // The samples are moved out. load calls take only for paths not yet in buffers and then
        // stores them there, so each item is taken once.
        samples = std::move(item.samples);
        channels = item.channels;
        rate = item.rate;
        ++taken;
        // The max moves consumed forward past items loaded out of order. For example, taking item
        // 4 first sets consumed to 5 and lets the worker run to item 10.
        consumed = std::max(consumed, found->second + 1);
        changed.notify_all();
        return true;
    }

    // The first file from `from` on that no thread has begun, within the lookahead (under the lock).
    Item* nextWaiting(std::size_t from) {
        // Uses the same window as the worker's wait, so neither thread decodes past it.
        std::size_t end = std::min(items.size(), consumed + kLookahead);
        for (std::size_t i = from; i < end; ++i)
            if (items[i].state == 0) return &items[i];
        return nullptr;
    }
};

// Resetting first ends any earlier prefetch and joins its worker. Paths already decoded are left
// out, and an empty list starts no thread.
void SoundBank::prefetch(const std::vector<std::string>& paths) {
    ahead.reset();
    std::vector<std::string> todo;
    for (const std::string& p : paths)
        if (!buffers.count(p)) todo.push_back(p);
    if (!todo.empty()) ahead = std::make_unique<DecodeAhead>(std::move(todo));
}

SoundBank::SoundBank() = default;
SoundBank::~SoundBank() { shutdown(); }

// The decoder thread is joined before anything is torn down. Sources are deleted before buffers,
// since OpenAL refuses to delete a buffer that a source still uses.
void SoundBank::shutdown() {
    ahead.reset();
    if (device) {
        for (Sound& s : sounds)
            if (s.source) alDeleteSources(1, &s.source);
        for (auto& [path, buffer] : buffers)
            if (buffer.name) alDeleteBuffers(1, &buffer.name);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context));
        alcCloseDevice(static_cast<ALCdevice*>(device));
    }
    // Clearing runs with or without a device, so ids start again at 0 after a shutdown.
    device = context = nullptr;
    sounds.clear();
    paths.clear();
    buffers.clear();
}

// Returns 1.0 whether or not a device opened. Without one, device stays null and every later call
// works on stored values only.
double SoundBank::initAudio() {
    masterVolume = 1.0;
    ALCdevice* dev = alcOpenDevice(nullptr);
    ALCcontext* ctx = dev ? alcCreateContext(dev, nullptr) : nullptr;
    if (!dev || !ctx) {
        if (dev) alcCloseDevice(dev);
        std::printf("No audio device: running without sound\n");
        return 1.0;
    }
    device = dev;
    context = ctx;
    alcMakeContextCurrent(ctx);
    // The listener sits at z = 1, and every source is created at the origin.
    alListener3f(AL_POSITION, 0, 0, 1);
    alListener3f(AL_VELOCITY, 0, 0, 0);
    const ALfloat orientation[6] = {0, 0, 1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    return 1.0;
}

// A path already in buffers reuses its buffer. Otherwise the file comes from the prefetch thread
// if it is listed there, or is decoded here.
double SoundBank::load(const std::string& path) {
    bool ok;
    auto found = buffers.find(path);
    SoundBuffer buffer;
    if (found != buffers.end()) {
        buffer = found->second;
        std::printf("OLD BUFFER: %s\n", path.c_str());
        ok = true;
    } else {
        std::vector<int16_t> samples;
        int channels = 0, rate = 0;
        if (!ahead || !ahead->take(path, samples, channels, rate, ok))
            ok = decodeOgg(path, samples, channels, rate);
        // Once every prefetched file has been taken, the helper is dropped and its worker joined.
        if (ahead && ahead->finished()) ahead.reset();
        if (ok) {
            buffer.decoded = true;
            buffer.channels = channels;
            buffer.rate = rate;
            // For example, 88200 interleaved stereo samples give 44100 frames.
            buffer.frames = samples.size() / channels;
            if (device) {
                alGenBuffers(1, &buffer.name);
                // alBufferData takes the size in bytes, hence samples times sizeof(int16_t).
                alBufferData(buffer.name, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                             static_cast<ALsizei>(samples.size() * sizeof(int16_t)), rate);
            }
            // OpenAL keeps its own copy; the decoded samples go away here.
        } else {
            std::printf("failed to open OGG: %s\n", path.c_str());
            std::printf("An error occurred while trying to load %s\n", path.c_str());
        }
        // A failed decode is stored too, with decoded false and no buffer. A later load of the
        // same path takes the first branch with ok true.
        buffers[path] = buffer;
    }
    Sound sound;
    // Counts every load, including ones whose entry is then discarded.
    ++sourcesCreated;
    if (device) {
        alGenSources(1, &sound.source);
        alSourcef(sound.source, AL_PITCH, 1.0f);
        alSourcef(sound.source, AL_GAIN, 1.0f);
        alSource3f(sound.source, AL_POSITION, 0, 0, 0);
        alSource3f(sound.source, AL_VELOCITY, 0, 0, 0);
        alSourcei(sound.source, AL_LOOPING, AL_FALSE);
        // A buffer name of 0 leaves the source without a buffer.
        alSourcei(sound.source, AL_BUFFER, static_cast<ALint>(buffer.name));
    }
    std::printf("source = %i / %i\n", static_cast<int>(sound.source), sourcesCreated);
    std::size_t slash = path.find_last_of('/');
    // The name is the part after the last '/'. For example, "sfx/jump.ogg" gives "jump.ogg".
    sound.name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::printf("\t\t\tMY NAME IS %s\n", sound.name.c_str());
    if (!ok) {
        // The entry is not kept, so neither is its source.
        if (sound.source) alDeleteSources(1, &sound.source);
        return -1.0;
    }
    sounds.push_back(sound);
    paths.push_back(path);
    // An id is an index into sounds. Loading one file twice gives two ids, each with its own
    // source, sharing one buffer.
    return static_cast<double>(sounds.size() - 1);
}

double SoundBank::loadSound(const std::string& path) {
    double id = load(path);
    // setSoundVolume applies masterVolume again, so a sound's gain becomes masterVolume squared.
    // For example, a master volume of 0.5 gives 0.25. Music passes 10000 and gets gain equal to
    // masterVolume.
    if (id >= 0) setSoundVolume(id, masterVolume * 10000.0);
    return id;
}

double SoundBank::loadMusic(const std::string& path) {
    double id = load(path);
    if (id >= 0) setSoundVolume(id, 10000.0);
    return id;
}

// Truncates toward zero: 2.7 picks entry 2. -0.5 truncates to -0, which passes t >= 0 and picks
// entry 0. NaN fails the test.
Sound* SoundBank::entry(double id) {
    double t = std::trunc(id);
    if (!(t >= 0) || t >= static_cast<double>(sounds.size())) return nullptr;
    return &sounds[static_cast<std::size_t>(t)];
}

// The const overload reuses the non-const lookup.
const Sound* SoundBank::entry(double id) const { return const_cast<SoundBank*>(this)->entry(id); }

double SoundBank::playSound(double id) {
    Sound* s = entry(id);
    if (!s) return -1.0;
    s->looping = false;
    if (s->source) {
        alSourcei(s->source, AL_LOOPING, AL_FALSE);
        // Rewinding makes every call restart the sound from its beginning.
        alSourceRewind(s->source);
        alSourcePlay(s->source);
        ALenum error = alGetError();
        if (error != AL_NO_ERROR) std::printf("OpenAL Error: %i\n", static_cast<int>(error));
    }
    return 1.0;
}

double SoundBank::loopSound(double id) {
    Sound* s = entry(id);
    if (!s) return -1.0;
    s->looping = true;
    if (s->source) {
        alSourcei(s->source, AL_LOOPING, AL_TRUE);
        alSourceRewind(s->source);
        alSourcePlay(s->source);
    }
    return 1.0;
}

double SoundBank::stopSound(double id) {
    Sound* s = entry(id);
    if (!s) return -1.0;
    if (s->source) alSourceStop(s->source);
    return 1.0;
}

double SoundBank::stopEverySound() {
    // Returns 0 rather than the 1 that the single-sound calls give.
    for (std::size_t i = 0; i < sounds.size(); ++i) stopSound(static_cast<double>(i));
    return 0.0;
}

double SoundBank::soundPlaying(double id) {
    Sound* s = entry(id);
    if (!s) return -1.0;
    // Without a device nothing plays, so 0.
    if (!s->source) return 0.0;
    ALint state = AL_INITIAL;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING ? 1.0 : 0.0;
}

double SoundBank::soundLooping(double id) {
    Sound* s = entry(id);
    if (!s) return -1.0;
    // True only while the source plays and the last start was loopSound.
    return (soundPlaying(id) == 1.0 && s->looping) ? 1.0 : 0.0;
}

double SoundBank::setSoundVolume(double id, double volume) {
    Sound* s = entry(id);
    if (!s) return -1.0;
    // 10000 means full volume. For example, volume 5000 with masterVolume 0.8 gives gain 0.4,
    // unless ignoreMaster is set.
    if (volume < 0) volume = 0;
    double gain = volume / 10000.0;
    if (!s->ignoreMaster) gain *= masterVolume;
    s->gain = static_cast<float>(gain);
    if (s->source) alSourcef(s->source, AL_GAIN, s->gain);
    return 1.0;
}

double SoundBank::soundVolume(double id) {
    Sound* s = entry(id);
    if (!s) return -1.0;
    double gain = s->gain;
    // Undoes setSoundVolume's scaling, so it returns the volume that was set.
    if (!s->ignoreMaster) gain /= masterVolume;
    return gain * 10000.0;
}

double SoundBank::setSoundFrequency(double id, double frequency) {
    Sound* s = entry(id);
    if (!s) return -1.0;
    if (frequency < 0) frequency = 0;
    // 44100 is the reference, whatever the buffer's own rate: 22050 gives pitch 0.5.
    s->pitch = static_cast<float>(frequency / 44100.0);
    if (s->source) alSourcef(s->source, AL_PITCH, s->pitch);
    return 1.0;
}

double SoundBank::soundFrequency(double id) {
    Sound* s = entry(id);
    if (!s) return -1.0;
    // The pitch is stored as a float, so the value read back may differ slightly from the one set.
    return static_cast<double>(s->pitch) * 44100.0;
}

std::string SoundBank::soundName(double id) const {
    const Sound* s = entry(id);
    return s ? s->name : std::string();
}

int SoundBank::idOf(const std::string& path) const {
    // Linear search; the first match wins.
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (paths[i] == path) return static_cast<int>(i);
    return -1;
}

} // namespace Quenda
