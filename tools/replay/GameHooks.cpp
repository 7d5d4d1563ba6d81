// The game's side of the replay driver: its state as JSON, its commands and its seed.
#include "redav/REDAVDesktop.h"
#include "redav/REDAVLoading.h"
#include "game/Entity.h"
#include "game/Random.h"
#include "game/scVelmosRoom.h"
#include "game/RoomNames.h"
#include "game/WorldState.h"
#include "game/ZORUVOVOvadovaz.h"
#include "redav/Terminal.h"
#include "tools/replay/ReplayHooks.h"

#include <cstdlib>

namespace {

// The game's replay hooks: describe adds the game's state to the driver's JSON snapshot, command
// handles the game's own script commands (room, spawn, use, set), and seed makes both of the
// game's random sources repeatable.
class GameHooks : public replay::Hooks {
  public:
    // Adds the game's fields to the driver's snapshot `s`. Integer flags are turned into JSON
    // booleans with `!= 0`, so any non-zero value reads as true.
    void describe(nlohmann::json& s) override {
        s["worldShown"] = desktop().worldShown != 0;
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
        // Reports "none" when there is no program or no current scene, "room" when the scene is an
        // scVelmosRoom, and "other" for any other scene.
        s["scene"] = !gameProgram || !gameProgram->scene ? "none"
                     : dynamic_cast<scVelmosRoom*>(gameProgram->scene.get()) ? "room"
                                                                              : "other";
        // Counts the room's entities by class name. A type with no name is keyed by its numeric
        // typeId. For example, two entities of one class and one unnamed type 42 give {"Name": 2,
        // "42": 1}.
        nlohmann::json counts = nlohmann::json::object();
        if (currentRoomScene)
            for (Entity* e : currentRoomScene->entities) {
                std::string name = objectClassName(e->typeId);
                counts[name.empty() ? std::to_string(e->typeId) : name] =
                    counts.value(name.empty() ? std::to_string(e->typeId) : name, 0) + 1;
            }
        s["entities"] = counts;
        describeTerminal(s);
        describeDesktop(s);
    }

    // Returns false only for a name it does not handle, which the driver reports as an unknown
    // command. A handled command with bad arguments still returns true, with `error` set.
    bool command(const std::string& name, const std::vector<std::string>& args, std::string& error) override {
        if (name == "room") return enterRoom(args, error);
        if (name == "spawn") return spawn(args, error);
        if (name == "use") return use(args, error);
        if (name != "set") return false;
        if (args.size() != 2) {
            error = "'set' takes a name and a value";
            return true;
        }
        // A non-numeric value parses as 0. The name is looked up first among the switches, then as
        // worldPhase, then among the story numbers, so a switch with the same name wins. A switch
        // stores only whether the value is non-zero.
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

    // Opens the world as the desktop's game icon does and enters room N with entry kind K.
    bool enterRoom(const std::vector<std::string>& args, std::string& error) {
        // Accepts one or two arguments: the room index and an optional entry kind.
        if (args.empty() || args.size() > 2) {
            error = "'room' takes a room index and an optional entry kind";
            return true;
        }
        // A non-numeric index becomes room 0.
        int index = std::atoi(args[0].c_str());
        // The loading scene hands the screen to the desktop once the sounds are in; finish that
        // first so it cannot take the screen back from the room.
        if (auto* loading = gameProgram ? dynamic_cast<REDAVLoading*>(gameProgram->scene.get()) : nullptr) {
            // Stops as soon as the loading scene has handed over, or after three updates. Each
            // update starts with frame raised to at least 1.
            for (int i = 0; i < 3 && !loading->handedOver; ++i) {
                if (loading->frame < 1) loading->frame = 1;
                loading->update();
            }
        } else if (gameProgram && !gameProgram->scene && gameProgram->nextScene) {
            error = "'room' before the loading scene started: wait a frame first";
            return true;
        }
        // Sets the same desktop and control state that opening the world from the desktop sets,
        // and only then calls room_goto.
        desktop().worldShown = 1;
        desktop().title = "VELMOS";
        desktop().firstLaunch = 0;
        GameControl.flag = 1;
        programState.roomMode = 1;
        // Without a second argument the entry kind is 0.
        GameControl.entryKind = args.size() == 2 ? std::atoi(args[1].c_str()) : 0;
        GameControl.requestedRoom = index;
        room_goto(index);
        return true;
    }

    bool spawn(const std::vector<std::string>& args, std::string& error) {
        if (args.size() != 3) {
            error = "'spawn' takes a class name and a position";
            return true;
        }
        // A type id of 0 means no such class. Both that case and a failed createObject give the
        // same error.
        uint16_t id = objectTypeId(args[0]);
        std::unique_ptr<Entity> e = id ? createObject(id) : nullptr;
        if (!e) {
            error = "no class '" + args[0] + "' to spawn";
            return true;
        }
        // The object is already built at this point, so without a room it is destroyed when `e`
        // goes out of scope.
        if (!currentRoomScene) {
            error = "'spawn' needs a room (use 'room N' first)";
            return true;
        }
        // The position comes from atof, so a non-numeric coordinate becomes 0.
        currentRoomScene->addEntity(static_cast<float>(std::atof(args[1].c_str())),
                                    static_cast<float>(std::atof(args[2].c_str())), std::move(e));
        return true;
    }

    // The desktop: title, icon labels, page, running application (its icon label), dialog.
    static void describeDesktop(nlohmann::json& s) {
        const REDAVDesktop& d = desktop();
        nlohmann::json entries = nlohmann::json::array();
        for (const IconEntry& e : d.entries) entries.push_back(e.label);
        nlohmann::json lines = nlohmann::json::array();
        for (const std::string& line : d.messageLines) lines.push_back(line);
        s["desktop"] = {{"title", d.title},
                        {"entries", entries},
                        {"page", d.page},
                        {"runningApp", d.runningApp ? nlohmann::json(d.runningLabel) : nlohmann::json(nullptr)},
                        {"dialog", d.dialog},
                        {"messageLines", lines}};
    }

    // The open terminal (null when the room has none) and the names of the found terminals.
    // Screen bytes above 127 (glitch characters) are given as the Latin-1 characters they are.
    static void describeTerminal(nlohmann::json& s) {
        // Re-encodes each byte as the UTF-8 form of its Latin-1 code point, because JSON text must
        // be valid UTF-8. For example, 0xE9 becomes 0xC3 0xA9 (0xC0|3, then 0x80|0x29).
        auto text = [](const std::string& bytes) {
            std::string out;
            for (unsigned char c : bytes) {
                if (c < 0x80) {
                    out += static_cast<char>(c);
                } else {
                    out += static_cast<char>(0xC0 | (c >> 6));
                    out += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            return out;
        };
        // Stays null unless the room holds a TerminalScreen. Only the first one found is
        // described.
        s["terminal"] = nullptr;
        if (currentRoomScene)
            for (Entity* e : currentRoomScene->entities)
                if (auto* t = dynamic_cast<TerminalScreen*>(e)) {
                    s["terminal"] = {{"screenText", text(t->screenText)},
                                     {"commandLine", text(t->commandLine)},
                                     {"closing", t->closing != 0},
                                     {"glitchCount", t->glitchCount}};
                    break;
                }
        // Found terminals are listed in the order of terminalSites.
        nlohmann::json found = nlohmann::json::array();
        for (const TerminalSite& site : terminalSites)
            if (terminalFound(site)) found.push_back(std::string(site.name));
        s["found"] = found;
    }

    // Activates every computer of the room, as the player's action key does (the player itself
    // is not needed).
    bool use(const std::vector<std::string>& args, std::string& error) {
        // Always returns true, since the command is known. Failures are reported only through
        // `error`.
        if (!args.empty()) {
            error = "'use' takes no arguments";
        } else if (!currentRoomScene) {
            error = "'use' needs a room (use 'room N' first)";
        } else {
            for (Entity* e : currentRoomScene->entities)
                if (auto* computer = dynamic_cast<obj_computer*>(e)) computer->activated = 1;
        }
        return true;
    }

    // Seeds both the game's own randomState and the C library's rand, so either source replays the
    // same.
    void seed(unsigned value) override {
        randomState = value;
        std::srand(value);
    }
};

} // namespace

// The factory the driver calls to get the game's hooks.
std::unique_ptr<replay::Hooks> replay::createHooks() { return std::make_unique<GameHooks>(); }
