// The game's program: wires the engine together (shaders, input, renderer, window), owns the
// buttons, the room table and the control block, runs the world step around the room scene
// and draws the REDAV desktop and the room.
#pragma once

#include "QuendaFramework/Program.h"

#include <cstdint>
#include <string>

class ZORUVOVOvadovaz : public Quenda::Program {
  public:
    void begin() override;
    void update() override;
    void draw() override;
};

// Program-wide values owned by the program.
struct ProgramState {
    int32_t lastKeyTyped = 0;
    std::string lastTypedText; // the keyboard's last typed text, read by the terminals
    int32_t currentRoomIndex = -1;
    uint8_t roomMode = 0;
    int64_t lastCounter = 0; // high-resolution counter at the previous update
};
extern ProgramState programState;
extern ZORUVOVOvadovaz* gameProgram;

// Leaves the current room for room `index` at the next update; -1 ends the process (code 42).
void room_goto(int index);
void room_restart();
