// The three applications built into REDAV: ART (a one-line screen), JUKEBOX (plays and bends
// the sound effects) and TRAVEL (a full-screen text map of a room file). They draw through
// the same commands as scripts, so the desktop treats them alike.
#pragma once

#include "redav/SCMOSAPP.h"

#include <array>
#include <string>

class SCMOSAPP_ART : public SCMOSAPP {
  public:
    SCMOSAPP_ART() { native = 1; }
    void run() override;
};

class SCMOSAPP_JUKEBOX : public SCMOSAPP {
  public:
    SCMOSAPP_JUKEBOX() { native = 1; }
    void run() override;

    int32_t selectedSound = 0;
    int32_t playingSound = 0;
};

class SCMOSAPP_TRAVEL : public SCMOSAPP {
  public:
    SCMOSAPP_TRAVEL() {
        native = 1;
        fullScreen = 1;
    }
    void open() override;
    void run() override;

    std::array<std::string, 48> mapRows;
};

// The ten rows of a big jukebox digit, drawn in the digit's own character.
std::array<std::string, 10> bigDigitRows(int digit);
// The map character of a room record's code, or 0 for codes the map leaves out.
unsigned char travelMapChar(uint16_t code);
