// A world with its program-wide state reset, the game's seven buttons, the room names and a
// program to take room changes, on the real sound bank (OpenAL's null device, sounds from the
// built game folder). Rooms are made current without loading a file.
#pragma once

#include "QuendaFramework/SoundBank.h"
#include "game/Buttons.h"
#include "game/RoomNames.h"
#include "game/WorldState.h"
#include "game/ZORUVOVOvadovaz.h"
#include "game/scVelmosRoom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class WorldFixture : public testing::Test {
  protected:
    static Quenda::SoundBank& bank() { return Quenda::soundBank(); }
    static int soundId(const std::string& name) { return bank().idOf("SOUNDS/" + name + ".ogg"); }
    static bool playing(const std::string& name) { return bank().soundPlaying(soundId(name)) == 1.0; }

    // Starts the bank and runs `load` in the game folder, quietly.
    static void openBank(const std::function<void()>& load) {
        setenv("ALSOFT_DRIVERS", "null", 0);
        const auto old = std::filesystem::current_path();
        std::filesystem::current_path(GAME_DIR);
        testing::internal::CaptureStdout();
        bank().initAudio();
        load();
        testing::internal::GetCapturedStdout();
        std::filesystem::current_path(old);
    }
    static void TearDownTestSuite() { bank().shutdown(); }

    void SetUp() override {
        bank().stopEverySound();
        buttons.reset();
        for (uint32_t key : {37u, 39u, 75u, 65u, 38u, 40u, 27u})
            buttons.addKey(key);
        roomNames.fill();
        world = World{};
        GameControl = GameControlBlock{};
        programState = ProgramState{};
        previousProgram = gameProgram;
        gameProgram = &program;
    }
    void TearDown() override {
        gameProgram = previousProgram;
        currentRoomScene = nullptr;
    }

    // Makes room `index` current and requested.
    void enter(int index) {
        room = std::make_unique<scVelmosRoom>();
        room->roomIndex = index;
        currentRoomScene = room.get();
        programState.currentRoomIndex = index;
        GameControl.requestedRoom = index;
    }

    ZORUVOVOvadovaz program;
    ZORUVOVOvadovaz* previousProgram = nullptr;
    std::unique_ptr<scVelmosRoom> room;
};
