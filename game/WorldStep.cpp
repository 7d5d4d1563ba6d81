// World step and world music step.
#include "game/WorldStep.h"

#include "QuendaFramework/Exit.h"
#include "QuendaFramework/GL.h"
#include "QuendaFramework/Renderer.h"
#include "QuendaFramework/SoundBank.h"
#include "game/Buttons.h"
#include "game/ObjectTypeTable.h"
#include "game/WorldState.h"
#include "game/ZORUVOVOvadovaz.h"
#include "game/scVelmosRoom.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint16_t id(std::string_view name) { return *ObjectTypes::idOf(name); }

bool roomHas(std::string_view name) { return currentRoomScene && currentRoomScene->has(id(name)); }

Quenda::SoundBank& bank() { return Quenda::soundBank(); }
double sound(const char* file) { return bank().idOf(std::string("SOUNDS/") + file + ".ogg"); }

void stopSounds(std::initializer_list<const char*> files) {
    for (const char* f : files) bank().stopSound(sound(f));
}

// A new entity of a class named in the type table, added to the current room; nothing while
// the class has no maker or no room exists.
Entity* spawn(std::string_view name, float x, float y) {
    std::unique_ptr<Entity> e = createObject(id(name));
    return e ? instanceCreate(x, y, std::move(e)) : nullptr;
}

// The room's active entities of one type, copied so that destroying them does not disturb the walk.
std::vector<Entity*> entitiesOf(std::string_view name) {
    std::vector<Entity*> found;
    if (!currentRoomScene) return found;
    for (Entity* e : currentRoomScene->entities)
        if (e->typeId == id(name)) found.push_back(e);
    return found;
}

// The K key's sounds: the rewind blip and the warp hiss start, and the warping loop stops
// (a player sent back in time is no longer warping).
constexpr const char* kRewindSound = "pmoyb";
constexpr const char* kRewindHiss = "pshew";
constexpr const char* kRewindStops = "bwowow";

void rewindSounds() {
    bank().playSound(sound(kRewindSound));
    bank().playSound(sound(kRewindHiss));
    bank().stopSound(sound(kRewindStops));
}

struct HiddenRoom {
    int room;
    const char* word;
    const char* pop;
};
// Checked in this order.
constexpr HiddenRoom kHiddenRooms[] = {{75, "Bloober\n", "POP 1\n"}, {77, "Froober\n", "POP 2\n"},
                                       {76, "Doober\n", "POP 3\n"}};

// The K key: back in time. Rules that need the player find it by its type id, so they stay
// idle until the player family registers and a room holds one.
void kKeyRules(int room) {
    if (!buttonPressed(btnK)) return;
    // The world map without a player starts over.
    if (room == 74 && !roomHas("obj_player")) {
        std::printf("Blarg\n");
        room_restart();
        rewindSounds();
    }
    // The hidden rooms turn the player into its past self where it stands.
    for (const HiddenRoom& h : kHiddenRooms) {
        if (room != h.room) continue;
        if (world.terminalCooldown > 28 && roomHas("obj_player")) {
            std::printf("%s", h.word);
            for (Entity* p : entitiesOf("obj_player")) {
                world.pastSelfX = static_cast<int32_t>(p->x);
                world.pastSelfY = static_cast<int32_t>(p->y);
                p->dead = 1;
                currentRoomScene->destroyEntity(p);
            }
            std::printf("%s", h.pop);
            spawn("obj_pastSelf", static_cast<float>(world.pastSelfX), static_cast<float>(world.pastSelfY));
            GameControl.countdown = 120;
            rewindSounds();
        }
        break;
    }
    // Anywhere (a hidden room too, below the cooldown of 29) the player steps back one room and
    // the room it lands in shows its past self.
    if (!world.talking && !roomHas("obj_PIZZAEND") && !roomHas("obj_ENDSCIENTIST") && roomHas("obj_player") &&
        world.terminalCooldown < 29) {
        for (Entity* p : entitiesOf("obj_player")) {
            if (p->toolBusy() != 0) continue;
            std::printf("Goober\n");
            world.pastSelfX = static_cast<int32_t>(p->x);
            world.pastSelfY = static_cast<int32_t>(p->y);
            p->copyToolFlagToWorld();
            world.glitchMode = 0;
            // The two stacks grow and shrink together; an uneven pair counts as empty.
            if (world.checkpointRooms.empty() || world.checkpointPositions.empty()) {
                room_restart();
            } else {
                GameControl.requestedRoom = world.checkpointRooms.back();
                GameControl.entryKind = world.checkpointPositions.back();
                world.checkpointRooms.pop_back();
                world.checkpointPositions.pop_back();
            }
            if (GameControl.requestedRoom == programState.currentRoomIndex) room_restart();
            bank().playSound(sound(kRewindSound));
            bank().stopSound(sound(kRewindStops));
            world.pastSelfPending = 1;
        }
    }
}

} // namespace

void worldStep() {
    if (GameControl.resume) GameControl.resume = GameControl.halted = 0;
    if (GameControl.halted) return;
    if (gameProgram && gameProgram->renderer) {
        gameProgram->renderer->resetViewport();
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ++world.frameCounter;
    if (GameControl.countdown > 0) --GameControl.countdown;
    int room = programState.currentRoomIndex;
    bool hidden = room == 75 || room == 76 || room == 77;
    if (!hidden && !world.talking) {
        if (world.terminalCooldown > 0) --world.terminalCooldown;
        world.terminalMark = 0;
    }
    if (world.terminalCooldown == 30 && !world.talking) {
        if (!roomHas("obj_ghost"))
            world.terminalCooldown = 29;
        else if (bank().soundPlaying(sound("kvvvohhh")) != 1.0)
            bank().playSound(sound("kvvvohhh"));
    }
    if ((world.glitchMode || world.dimensionMode) && currentRoomScene && currentRoomScene->shakeFrames <= 0) {
        currentRoomScene->shakeFrames = 5;
        if (currentRoomScene->shakeMagnitude < 2) currentRoomScene->shakeMagnitude = 1;
    }
    bool escape = buttonPressed(btnEscape);
    if (escape && !roomHas("obj_terminal") && !roomHas("obj_DEADTERMINAL") && !roomHas("obj_PIZZAA") &&
        !roomHas("obj_finalsciencespeech") && world.terminalCooldown < 29) {
        if (world.quitPrompt) Quenda::exitProcess(0);
        world.quitPrompt = 1;
        stopSounds({"eee", "vshvsh", "bwowow", "blopppgggg", "brzz", "uhhehh", "nyeahh", "bsh"});
        if (currentRoomScene && !roomHas("obj_PIZZAEND")) currentRoomScene->deactivateAllExcept(nullptr);
    }
    if (buttonPressed(btnLeft) && !escape && world.quitPrompt) {
        world.quitPrompt = 0;
        if (currentRoomScene && !roomHas("obj_PIZZAEND")) currentRoomScene->reactivateAll();
    }
    kKeyRules(room);
}

namespace {

struct MusicPair {
    const char* track;
    const char* twin; // null when the piece has none
};

void setVolume(const char* file, double v) { bank().setSoundVolume(sound(file), v); }
bool playing(const char* file) { return bank().soundPlaying(sound(file)) == 1.0; }
void loop(const char* file) { bank().loopSound(sound(file)); }
void stop(const char* file) { bank().stopSound(sound(file)); }

// One piece heard in this room: the heard entry loud, the other silent.
void heard(const MusicPair& p, bool twinHeard) {
    const char* loud = twinHeard ? p.twin : p.track;
    const char* quiet = twinHeard ? p.track : p.twin;
    if (!playing(loud)) {
        setVolume(loud, 9500);
        if (quiet) setVolume(quiet, 0);
        loop(p.track);
        if (p.twin) loop(p.twin);
    } else {
        setVolume(loud, 9500);
        if (quiet) setVolume(quiet, 0);
    }
}

// Both entries running, silent; the twin keeps what nearby objects gave it.
void silent(const MusicPair& p) {
    if (!playing(p.twin)) {
        setVolume(p.track, 0);
        setVolume(p.twin, 0);
        loop(p.track);
        loop(p.twin);
    } else {
        setVolume(p.track, 0);
    }
}

void stopPair(const MusicPair& p) {
    stop(p.track);
    if (p.twin) stop(p.twin);
}

bool in(int room, const std::vector<int>& rooms) {
    for (int r : rooms)
        if (r == room) return true;
    return false;
}

void crossfadeScience() {
    if (!playing("xscience_hymn")) {
        setVolume("xscience_hymn", 0);
        loop("science_hymn");
        loop("xscience_hymn");
        return;
    }
    int v = static_cast<int>(bank().soundVolume(sound("science_hymn")));
    int w = static_cast<int>(bank().soundVolume(sound("xscience_hymn")));
    if (v <= 1000) {
        setVolume("science_hymn", 0);
        return;
    }
    v -= 100;
    if (w < v)
        w += 100;
    else
        v = w = 0;
    setVolume("science_hymn", v);
    if (w > 0) setVolume("xscience_hymn", w);
}

const MusicPair kStrange{"strange_climes", "xstrange_climes"}, kDisguise{"no_disguise", nullptr},
    kScience{"science_hymn", "xscience_hymn"}, kHarmony{"harmony_zone", "xharmony_zone"},
    kRoroom{"roroomsoms", "xroroomsoms"}, kWords{"word_birds", "xword_birds"}, kPills{"pill_pops", "xpill_pops"},
    kParents{"parents", "xparents"}, kRedav{"song_of_redav", "xsong_of_redav"},
    kBurial{"ssspace_burial", "xssspace_burial"};

// The pairs whose rooms follow the plain rule, in the order they are handled: heard (track at
// full volume), twin heard, both running silent, left to another rule; stopped anywhere else.
struct MusicRule {
    const MusicPair* pair;
    std::vector<int> heard, twinHeard, silent, leftAlone;
};
const MusicRule kMusicRules[] = {
    {&kRoroom, {45}, {44}, {43}, {}},
    {&kScience, {30, 31, 34, 36, 37, 38, 39}, {}, {20, 40}, {28, 32}}, // 28, 32: the crossfade below
    {&kWords, {33}, {}, {32}, {}},
    {&kPills, {26}, {25, 27}, {24, 28}, {}},
    {&kBurial, {29}, {}, {28}, {}},
    {&kRedav, {35}, {}, {}, {}},
    {&kParents, {42, 71}, {}, {40}, {}},
};

void musicForRoom(int r) {
    // strange_climes: heard in 5, 6, 8 (a fresh start stops the twin); silent twin in 3.
    if (in(r, {5, 6, 8})) {
        if (!playing(kStrange.track)) {
            setVolume(kStrange.track, 9500);
            setVolume(kStrange.twin, 0);
            loop(kStrange.track);
            stop(kStrange.twin);
        } else {
            setVolume(kStrange.track, 9500);
            setVolume(kStrange.twin, 0);
        }
    } else if (r == 3) {
        if (!playing(kStrange.twin)) {
            setVolume(kStrange.twin, 0);
            loop(kStrange.twin);
        }
        stop(kStrange.track);
    } else {
        stopPair(kStrange);
    }
    // no_disguise: room 18, left alone while the pizza end is there.
    if (r == 18) {
        if (!roomHas("obj_PIZZAEND") && !playing(kDisguise.track)) {
            setVolume(kDisguise.track, 9500);
            loop(kDisguise.track);
        }
    } else {
        stopPair(kDisguise);
    }
    if (r == 21)
        heard(kHarmony, false);
    else if (r == 20 && world.switches.waterfalls())
        silent(kHarmony);
    else
        stopPair(kHarmony);

    for (const MusicRule& rule : kMusicRules) {
        if (in(r, rule.heard))
            heard(*rule.pair, false);
        else if (in(r, rule.twinHeard))
            heard(*rule.pair, true);
        else if (in(r, rule.silent))
            silent(*rule.pair);
        else if (!in(r, rule.leftAlone))
            stopPair(*rule.pair);
    }

    // In 28 and 32 the science pair crossfades from the track into the twin.
    if (r == 28 || r == 32) crossfadeScience();
}

} // namespace

void worldMusicStep() {
    if (GameControl.halted) return;
    if (GameControl.requestedRoom != programState.currentRoomIndex && GameControl.requestedRoom != -1) {
        room_goto(GameControl.requestedRoom);
        world.dimensionMode = 0;
    }
    if (!currentRoomScene) return;
    if (!roomHas("obj_door") && !roomHas("obj_housedoor") && !roomHas("obj_secretdoor") &&
        !roomHas("obj_dimensiondoor"))
        stop("eee");
    if (!roomHas("obj_mine")) stop("blopppgggg");
    if (!roomHas("obj_ghost")) stop("uhhehh");
    if (!currentRoomScene->hasWaterfall) stop("rngg");
    if (!roomHas("obj_dimensiondoor")) stop("nyeahh");

    if (!world.glitchMode && !world.dimensionMode && !roomHas("obj_pizzaspeech")) {
        musicForRoom(GameControl.requestedRoom);
    } else {
        for (const MusicPair* p : {&kStrange, &kDisguise, &kScience, &kHarmony, &kRoroom, &kWords, &kPills,
                                   &kParents, &kRedav, &kBurial}) {
            setVolume(p->track, 0);
            if (p->twin) setVolume(p->twin, 0);
        }
    }
    if (world.frameCounter % 6 == 0 && world.zzaStopper) stop("zza");
}
