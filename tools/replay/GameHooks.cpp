// The game's side of the replay driver: its state as JSON, its commands and its seed.
#include "game/Random.h"
#include "game/RoomNames.h"
#include "game/WorldState.h"
#include "game/ZORUVOVOvadovaz.h"
#include "tools/replay/ReplayHooks.h"

#include <cstdlib>

namespace {

class GameHooks : public replay::Hooks {
  public:
    void describe(nlohmann::json& s) override {
        s["worldShown"] = programState.worldShown != 0;
        s["roomIndex"] = programState.currentRoomIndex;
        s["roomName"] = roomName(programState.currentRoomIndex);
        s["entryKind"] = GameControl.entryKind;
        s["requestedRoom"] = GameControl.requestedRoom;
        s["talking"] = world.talking != 0;
        s["glitchMode"] = world.glitchMode != 0;
        s["dimensionMode"] = world.dimensionMode != 0;
        s["worldPhase"] = world.worldPhase();
        s["quitPrompt"] = world.quitPrompt != 0;
        nlohmann::json sw = nlohmann::json::object();
        for (int i = 0; i < WorldSwitches::kCount; ++i) sw[WorldSwitches::kNames[i]] = world.switches.values[i] != 0;
        s["switches"] = sw;
        s["carried"] = {{"x", world.carriedX}, {"y", world.carriedY}};
    }

    bool command(const std::string& name, const std::vector<std::string>& args, std::string& error) override {
        if (name != "set") return false;
        if (args.size() != 2) {
            error = "'set' takes a name and a value";
            return true;
        }
        long value = std::strtol(args[1].c_str(), nullptr, 10);
        int sw = WorldSwitches::indexOf(args[0]);
        if (sw >= 0) {
            world.switches.values[sw] = value != 0;
        } else if (args[0] == "worldPhase") {
            world.worldPhase() = static_cast<int32_t>(value);
        } else if (int n = StoryNumbers::indexOf(args[0]); n >= 0) {
            world.numbers.values[n] = static_cast<int32_t>(value);
        } else {
            error = "unknown name '" + args[0] + "' for 'set'";
        }
        return true;
    }

    void seed(unsigned value) override {
        randomState = value;
        std::srand(value);
    }
};

} // namespace

std::unique_ptr<replay::Hooks> replay::createHooks() { return std::make_unique<GameHooks>(); }
