// The first scene: a boot log while every sound of the bank loads in its fixed order (which
// fixes the sound ids), eight small images cut at random from the atlas, then the desktop.
#pragma once

#include "QuendaFramework/Program.h"
#include "QuendaFramework/Sprite.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What loading leaves for the rest of the game.
struct LoadedAssets {
    uint8_t soundsLoaded = 0;
    int32_t soundCount = 0;
    // The typing blip's frequency as loaded; the terminals bend its pitch around it.
    float typingBlipBase = 44100.0f;
    std::array<std::unique_ptr<Quenda::Sprite>, 8> generatedImages;
    int32_t twoA = 0, twoB = 0; // the two values set to 2 at begin
};
extern LoadedAssets loadedAssets;

class REDAVLoading : public Quenda::Scene {
  public:
    void begin() override;
    void update() override;
    void draw() override;

    int32_t frame = 0;
    std::vector<std::string> log;
    uint8_t handedOver = 0;
};

// Loads the sound table into the bank in order (ids = positions) and records the blip's base.
void loadSoundTable(std::vector<std::string>* log);
