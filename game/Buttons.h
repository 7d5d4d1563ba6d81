// Virtual buttons: a table of 64 slots polled once per frame; ids 0..6 are the game's keys.
#pragma once

#include <cstdint>

enum GameButtonId : unsigned { btnLeft = 0, btnRight, btnK, btnA, btnUp, btnDown, btnEscape };

struct GameButton {
    uint32_t kind = 0; // 1 keyboard key, 2 screen rectangle
    int32_t rectX = 0, rectY = 0, rectW = 0, rectH = 0;
    uint32_t keyCode = 0;
    uint8_t wasDown = 0, down = 0, enabled = 0;
};

struct ButtonTable {
    static constexpr unsigned kSlots = 64;
    GameButton slots[kSlots];
    unsigned buttonCount = 0;
    void reset();
    unsigned addKey(uint32_t keyCode);
    void poll();
};

extern ButtonTable buttons;

bool buttonDown(unsigned id);
bool buttonPressed(unsigned id);
// Whether the keyboard reports the key pressed this frame; -1 asks for any key.
bool keyPressed(int code);
