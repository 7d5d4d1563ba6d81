// The REDAV desktop: icon list and paging, launching applications (scripts, the built-in ones
// and the game icon), the draw-command list, dialogs and the title bar. One instance, made by
// the program's begin and reached through desktop().
#pragma once

#include "redav/DrawCommand.h"
#include "redav/SCMOSAPP.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct IconEntry {
    std::string label;
    std::string path;
};

class REDAVDesktop {
  public:
    REDAVDesktop();
    ~REDAVDesktop();

    void init();
    // The desktop's per-frame work and drawing; called by the program's draw every frame.
    void draw();
    void refresh();
    // Starts an entry's application; false when the game icon took the screen instead.
    bool launch(const IconEntry& entry);

    int32_t startupFrames = 0;
    int32_t viewportFrames = 0;
    int32_t page = 0;
    std::vector<IconEntry> entries;
    std::vector<DrawCommand> commands;
    uint8_t stopAllSounds = 0;
    uint8_t firstLaunch = 1;
    float clearR = 1.0f, clearG = 1.0f, clearB = 1.0f;
    int32_t titleBarOffset = 0;
    uint8_t titleBarShown = 1;
    uint8_t worldShown = 0;
    std::unique_ptr<SCMOSAPP> runningApp;
    std::string runningLabel; // the icon label the running application was opened from
    int32_t dialog = 0;       // 0 none, 1 force-quit prompt, 2 error box
    uint8_t inputBlocked = 1;
    uint32_t background = 0xFFFFFFFF, foreground = 0xFF000000, activeColor2 = 0xFFFFFFFF,
             activeColor = 0xFF000000;
    std::string title;
    std::array<std::string, 8> messageLines;
    // The REDAV variable "ROOM": the room a later opening of the game icon enters.
    int32_t savedRoom = 2;

    // ---- what applications use (the script functions and the built-in apps) ----
    void appendCommand(int32_t kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0,
                       const std::string& text = "");
    // The application title: a title command, and at once while the world is shown.
    void setAppTitle(const std::string& text);
    // Hit tests for this frame's mouse press; false while input is blocked.
    bool buttonTest(int32_t x, int32_t y, int32_t w, int32_t h) const;
    bool checkboxTest(int32_t x, int32_t y, const std::string& label) const;
    // A button command, and whether it is pressed in this frame.
    bool button(int32_t x, int32_t y, int32_t w, int32_t h, const std::string& label);
    // Shows the error box with these lines (ignored while a dialog is already up).
    void showError(const std::array<std::string, 8>& lines);
    // A colour number (palette 0..15, fixed set 1000..1015, others by signed remainder) as ARGB.
    uint32_t resolveColour(int32_t n) const;

    uint32_t palette[16] = {};

  private:
    void executeCommands();
    void drawDialog(bool answerable);
    void drawTitleBar();
};

REDAVDesktop& desktop();
// Replaces the desktop instance (tests and the program's begin).
void resetDesktop();
