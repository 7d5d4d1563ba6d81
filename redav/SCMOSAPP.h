// The REDAV application base: a script application (ScriptApp) or one of the three built-in
// applications. The base open saves the pitch of every sound-effect id and the base close gives
// it back, so an application's pitch changes do not outlive it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Sound-effect ids an application may touch: 0 .. kAppSoundCount - 1.
constexpr int kAppSoundCount = 73;

class SCMOSAPP {
  public:
    virtual ~SCMOSAPP() = default;
    virtual void open();
    virtual void run();
    virtual void close();

    std::string path;
    uint8_t quitRequested = 0;
    uint8_t native = 0;
    uint8_t fullScreen = 0;

  protected:
    // Calls the script's global function of that name; only script applications have one.
    virtual void callScript(const char* name) { (void)name; }
    // Frequency in Hz of each sound id at open (-1 for ids the bank does not hold).
    std::array<float, kAppSoundCount> savedFrequency{};
};
