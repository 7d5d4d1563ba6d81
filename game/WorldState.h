// The world's program-wide state: the eight switches, the carried position, the free values,
// the player's name, the 63 story numbers, the shared flags and counters, and the control
// block through which objects ask for a change of room. Reset once by worldReset.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Asks for a change of room; the world music step performs it.
struct GameControlBlock {
    int32_t requestedRoom = -1;
    int32_t entryKind = 0;
    int32_t value = 0;
    uint8_t flag = 0;
    int32_t countdown = -1;
    int32_t spawnValue = 0; // set by the player spawn points
    uint8_t halted = 0;
    uint8_t resume = 0;
};
extern GameControlBlock GameControl;

struct WorldSwitches {
    static constexpr int kCount = 8;
    static const char* const kNames[kCount]; // bombs, waterfalls, ..., warp
    uint8_t values[kCount] = {0, 1, 0, 0, 0, 0, 0, 0};
    uint8_t& bombs() { return values[0]; }
    uint8_t& waterfalls() { return values[1]; }
    uint8_t& escalators() { return values[2]; }
    uint8_t& ferry() { return values[3]; }
    uint8_t& magic() { return values[4]; }
    uint8_t& ghosts() { return values[5]; }
    uint8_t& doors() { return values[6]; }
    uint8_t& warp() { return values[7]; }
    // Index of a switch by name, or -1.
    static int indexOf(const std::string& name);
};

struct StoryNumbers {
    static constexpr int kCount = 63;
    struct Rule {
        const char* key;
        int32_t limit;
        bool exact; // the first four must hold exactly their value
    };
    static const Rule kRules[kCount];
    int32_t values[kCount] = {};
    // Index by key, or -1.
    static int indexOf(const std::string& key);
    int32_t& operator[](const char* key);
};

struct World {
    WorldSwitches switches;
    // The sharecart's text for each switch ("TRUE"/"FALSE"), which the REDAV scripts read and
    // write; kept in step with the switches so that neither side undoes the other.
    std::array<std::string, WorldSwitches::kCount> switchText{"FALSE", "TRUE", "FALSE", "FALSE",
                                                              "FALSE", "FALSE", "FALSE", "FALSE"};
    int32_t carriedX = 0, carriedY = 0;
    int32_t misc[4] = {};
    std::string playerName = "BLANK";
    StoryNumbers numbers;

    // Flags and counters several families share.
    uint8_t talking = 0;
    int32_t terminalCooldown = 0;
    uint8_t terminalMark = 0;
    // The ghost loop: hidden rooms 75, 76, 77 entered from a terminal in override mode, each
    // counted once (flags A, B, C); the third stage dissolves the terminal worlds.
    int32_t ghostLoopStage = 0;
    uint8_t ghostLoopA = 0, ghostLoopB = 0, ghostLoopC = 0;
    uint8_t glitchMode = 0;
    uint8_t dimensionMode = 0;
    uint8_t quitPrompt = 0;
    uint32_t frameCounter = 0;
    std::string currentTool = "HOOKSHOT";
    std::vector<int32_t> checkpointRooms, checkpointPositions;
    int32_t pastSelfX = 0, pastSelfY = 0;
    uint8_t pastSelfPending = 0; // the next room creates a past self at (pastSelfX, pastSelfY)
    float driftValue = 0.0f;
    uint8_t zzaStopper = 0; // while set, the music step stops "zza" every sixth frame

    // The story phase is the number "ZZZ".
    int32_t& worldPhase() { return numbers.values[4]; }
};
extern World world;

// Sets world switch i (0..7) and its sharecart text together.
void setWorldSwitch(int i, bool on);
// Derives every switch from its sharecart text: on exactly when the text is "TRUE".
void switchesFromText();

// Start values, then the two files.
void worldReset();
// Reads dat/o_o.ini (one folder up) and readme.ini, then checks the numbers.
void loadWorldFiles();
// Replaces every number that breaks its rule with a random one (exact keys: 5..1000,
// others 10..1009).
void checkNumbers(StoryNumbers& numbers);
