// The in-world REDAV command line: obj_computer opens it, obj_terminal runs it (typewriter
// screen, typed line, command table, travel and the ghost loop) and obj_DEADTERMINAL is the
// broken one left after the dissolution. Owns the table of the 14 ordinary terminals and the
// command table.
#pragma once

#include "game/Entity.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// One ordinary terminal: its name, the room it stands in, and the story number that records
// it as found (found while the number holds exactly `foundValue`).
struct TerminalSite {
    std::string_view name;
    int32_t room;
    const char* markerKey;
    int32_t foundValue;
};
inline constexpr int kTerminalSiteCount = 14;
extern const std::array<TerminalSite, kTerminalSiteCount> terminalSites;

bool terminalFound(const TerminalSite& site);
// The site standing in room `room`, or null.
const TerminalSite* terminalSiteInRoom(int32_t room);

// The world map room, reached from any terminal with the passcode.
inline constexpr int32_t kWorldAtlasRoom = 74;
inline constexpr std::string_view kPasscode = "xwgvatwuplarzaalay";

// A blast that a computer releases when the worlds have dissolved. The blast class implements
// this so the computer can aim it once the blast's create has run; a blast without it is added
// unaimed.
class AimedBlast {
  public:
    virtual void aim(std::string_view direction, float speed) = 0;

  protected:
    ~AimedBlast() = default;
};

class obj_computer : public Entity {
  public:
    static constexpr uint16_t kTypeId = 55;
    obj_computer();
    void step() override;
    void draw() override;

    // Set by the player's action; stays set while the terminal is open, so one use opens one
    // terminal. Cleared by the terminal when it closes.
    uint8_t activated = 0;
};

// What the working and the broken terminal share: the screen text and its typewriter, the
// cursor, the typed line (at most 30 characters), the line limit and the close countdown.
class TerminalScreen : public Entity {
  public:
    static constexpr std::string_view kBanner = "redav vers_ II_VI##^X^X^X^VMMMCMXI bytes free##ready#";
    static constexpr int32_t kTypedLimit = 30;

    TerminalScreen();
    void create() override;
    void step() override;
    void draw() override;

    // The typewriter jumps to the end of the screen text.
    void revealAll();
    // One frame of the typewriter (the first part of draw): reveals half a character and
    // blips, or marks the screen ready once everything is shown.
    void typewriterStep();
    // One random character of the glitch alphabet (codes 64 to 187).
    static char randomGlyph();

    int32_t startDelay = 5;
    int32_t closeTimer = 60;
    uint8_t closing = 0;
    std::string screenText{kBanner};
    uint8_t awaitingCredential = 0;
    float scrollpos = 1.0f;
    int32_t scrollspan = 0;
    float revealStep = 0.5f;
    int32_t blinkTimer = 5;
    std::string cursorGlyph = " ";
    std::string commandLine;
    std::string promptText;
    uint8_t ready = 0;
    int32_t typedCount = 0;
    int32_t destinationRoom = 0;
    std::array<std::string, kTerminalSiteCount> knownTerminals;
    int32_t glitchTimer = 0;
    int32_t glitchCount = 0; // above 0: override mode (travel without the found check)
    float blipPitch = 0.0f;
    int32_t lineLimit = 45;

  protected:
    // Enter in input mode; Escape while not closing; the countdown ran out.
    virtual void enter() = 0;
    virtual void escape() = 0;
    virtual void closed() = 0;
    // The echo of the typed line that every Enter starts with.
    void echoCommandLine();

  private:
    void typeKeys();
};

class obj_terminal : public TerminalScreen {
  public:
    static constexpr uint16_t kTypeId = 56;
    obj_terminal();

    // The Enter procedure on the current command line: passcode check, or the command table.
    void enter() override;

    // The command table's actions.
    void setSwitch(int32_t index, int32_t on);
    void clearScreen();
    void startClosing();
    void listTerminals();
    void travelToSite(int32_t site);
    void travelToWorldAtlas();
    void ghostLoop(int32_t room, int32_t flag);

  protected:
    void escape() override;
    void closed() override;

  private:
    void overrideTravel(int32_t destination);
};

class obj_DEADTERMINAL : public TerminalScreen {
  public:
    static constexpr uint16_t kTypeId = 57;
    obj_DEADTERMINAL();
    void enter() override;

  protected:
    void escape() override;
    void closed() override;
};

// One row of the command table: the whole typed line, the action it runs (none for a plain
// answer) with its two arguments, and the answer appended after the action.
struct TerminalCommand {
    std::string_view command;
    void (*action)(obj_terminal&, int32_t a, int32_t b);
    int32_t a, b;
    std::string_view answer;
};
// The row for exactly `line`, or null.
const TerminalCommand* findTerminalCommand(std::string_view line);
