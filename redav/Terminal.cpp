// The computer, the terminal's shared screen (typewriter, cursor, typing, close countdown),
// obj_terminal with its command table, and the broken obj_DEADTERMINAL.
#include "redav/Terminal.h"

#include "QuendaFramework/Exit.h"
#include "QuendaFramework/InputMethod.h"
#include "QuendaFramework/SoundBank.h"
#include "game/Atlas.h"
#include "game/Buttons.h"
#include "game/ObjectTypeTable.h"
#include "game/Random.h"
#include "game/Text.h"
#include "game/WorldState.h"
#include "game/ZORUVOVOvadovaz.h"
#include "game/scVelmosRoom.h"
#include "redav/REDAVLoading.h"

#include <algorithm>
#include <cmath>
#include <vector>

// ---- terminal table ---------------------------------------------------------------------------

const std::array<TerminalSite, kTerminalSiteCount> terminalSites = {{
    {"PIZZAPLACE", 2, "TPPL", 383},
    {"OUTERGATES", 20, "TVEL", 92},
    {"LOWERPOOLS", 22, "TMTS", 222},
    {"WATERHOUSE", 24, "TWTR", 333},
    {"TESTCHAMBR", 27, "TRM18", 393},
    {"VOIDPORTAL", 28, "TSLMGR", 990},
    {"SLIMESHORE", 31, "TSLMLK", 388},
    {"NEWSGROTTO", 32, "TRM21", 565},
    {"SLIMEBASIN", 34, "TSLML2", 566},
    {"SLIMECRYPT", 36, "TSLMCV", 12},
    {"SLIMETUNNL", 37, "TSLMCB", 13},
    {"UPPERPOOLS", 40, "TMTN", 99},
    {"ESKERHOUSE", 43, "TOUTH", 1303},
    {"ECHOCHAMBR", 45, "TSCH2", 19},
}};

// Only an exact match counts, so a marker that has moved past `foundValue` reads as not found;
// listTerminals and travelToSite both rely on this test.
bool terminalFound(const TerminalSite& site) {
    return world.numbers[site.markerKey] == site.foundValue;
}

// Linear scan of the 14 sites that returns the first one whose room matches; obj_computer uses it
// to mark the site found when it opens a terminal.
const TerminalSite* terminalSiteInRoom(int32_t room) {
    for (const TerminalSite& s : terminalSites)
        if (s.room == room) return &s;
    return nullptr;
}

namespace {

Quenda::SoundBank& bank() {
    return Quenda::soundBank();
}
// Every sound helper goes by file name: "tak" becomes the id of "SOUNDS/tak.ogg", looked up again
// on each call.
double sound(std::string_view file) {
    return bank().idOf("SOUNDS/" + std::string(file) + ".ogg");
}
// The bank answers with a double, so only an exact 1.0 counts as playing or looping.
bool playing(std::string_view file) {
    return bank().soundPlaying(sound(file)) == 1.0;
}
bool looping(std::string_view file) {
    return bank().soundLooping(sound(file)) == 1.0;
}
// Stops the sound if it plays, then plays it from the start.
void restart(std::string_view file) {
    // stopSound is called only when the sound plays, and playSound then starts it again from the
    // beginning.
    if (playing(file)) bank().stopSound(sound(file));
    bank().playSound(sound(file));
}
// Stops a looping sound and loops it again from the start.
void restartLoop(std::string_view file) {
    bank().stopSound(sound(file));
    bank().loopSound(sound(file));
}

// The loop whose looping state TerminalScreen::step treats as "glitching": while it loops, random
// glyphs are added and glitchCount grows.
constexpr std::string_view kGlitchLoop = "uhhehh";
constexpr std::string_view kFlashing = "#FLASHING SHARECART>>>";
constexpr std::string_view kInUse = "#LOCALHOST ERR`#     TERMINAL IN USE#";

constexpr uint16_t typeIdOf(std::string_view name) {
    return *ObjectTypes::idOf(name);
}

// Adds an entity of a class by name through the factory; null while the class has no maker.
Entity* addByName(scVelmosRoom* room, std::string_view name, float x, float y) {
    // Both a missing maker and a null room give null, and nothing is added to the room.
    std::unique_ptr<Entity> e = createObject(typeIdOf(name));
    return e && room ? room->addEntity(x, y, std::move(e)) : nullptr;
}

char asciiLower(char c) {
    // Only A to Z change; every other byte, including glyphs above 127, passes through unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// ---- computer ---------------------------------------------------------------------------------

obj_computer::obj_computer() {
    typeId = kTypeId;
    sprite = atlasSprite(SpriteTable::SpriteId::Computer);
    if (sprite) box = sprite->getBoundingBox();
    imageSpeed = 0.1f; // the screen flickers between the sprite's two frames
}

void obj_computer::step() {
    // Phase 9 is set by the third ghost-loop stage. Once there is no ghost and no talk, each
    // computer fires one blast each way at speed 120, 3 pixels above itself, and removes itself.
    if (world.worldPhase() == 9 && !room->has(typeIdOf("obj_ghost")) && !world.talking) {
        for (std::string_view direction : {"RIGHT", "LEFT"})
            if (auto* blast = dynamic_cast<AimedBlast*>(addByName(room, "obj_ghostBlast", x, y - 3)))
                blast->aim(direction, 120.0f);
        // The return right after destroyEntity keeps the rest of step from running on a destroyed
        // computer.
        dead = 1;
        room->destroyEntity(this);
        return;
    }
    // terminalCooldown is set to 30 by a glitched terminal while it closes. Meanwhile the computer
    // loops "eee" and spawns two ghost bits every second frame.
    if (world.terminalCooldown > 0) {
        if (!looping("eee")) bank().loopSound(sound("eee"));
        if (world.frameCounter % 2 == 0) {
            addByName(room, "obj_ghostBit", x, y - 3);
            addByName(room, "obj_ghostBit", x, y - 3);
        }
    }
    // The has() test keeps a held `activated` from opening a second terminal; the site is recorded
    // as found at the moment its terminal opens.
    if (activated && !room->has(obj_terminal::kTypeId)) {
        room->addEntity(160, 240, createObject(obj_terminal::kTypeId));
        if (const TerminalSite* site = terminalSiteInRoom(programState.currentRoomIndex))
            world.numbers[site->markerKey] = site->foundValue;
    }
}

void obj_computer::draw() {
    if (sprite) drawSprite(sprite, static_cast<int>(imageIndex), x, y);
}

// ---- shared screen ----------------------------------------------------------------------------

TerminalScreen::TerminalScreen() {
    depth = -10;
}

char TerminalScreen::randomGlyph() {
    return static_cast<char>(static_cast<unsigned char>(std::floor(randomReal(123.0f) + 64.0f)));
}

void TerminalScreen::create() {
    startDelay = 5;
    closeTimer = 60;
    closing = 0;
    // The opening sound is set to 44100 Hz before it plays.
    bank().setSoundFrequency(sound("ope"), 44100.0);
    bank().playSound(sound("ope"));
    screenText = std::string(kBanner);
    awaitingCredential = 0;
    scrollpos = 1.0f;
    scrollspan = 0;
    revealStep = 0.5f;
    blinkTimer = 5;
    cursorGlyph = " ";
    commandLine.clear();
    promptText.clear();
    ready = 0;
    typedCount = 0;
    // The destination starts as the current room, so a close without travel makes closed() restart
    // the same room.
    destinationRoom = programState.currentRoomIndex;
    // Each site's entry starts as 10 random lower-cased glyphs; step swaps in the real name once
    // the site is found, so the list shows noise for unfound sites.
    for (std::string& name : knownTerminals) {
        name.clear();
        for (int i = 0; i < 10; ++i)
            name += asciiLower(randomGlyph());
    }
    // The first glitch glyph waits a random whole number of frames, below 30.
    glitchTimer = static_cast<int32_t>(std::floor(randomReal(30.0f)));
    glitchCount = 0;
    lineLimit = 45;
}

void TerminalScreen::revealAll() {
    // Makes scrollspan + scrollpos equal the text length, which is what draw compares against; for
    // 50 characters and a scrollspan of 0, scrollpos becomes 50.
    scrollpos = static_cast<float>(static_cast<int32_t>(screenText.size()) - scrollspan);
}

void TerminalScreen::echoCommandLine() {
    // Each '#' added here counts toward lineLimit in step.
    screenText += "#" + commandLine + "#";
    revealAll();
}

// The typing rule: a letter key types its text (lower case), the space bar a space, while the
// line holds fewer than 30 characters.
void TerminalScreen::typeKeys() {
    if (typedCount >= kTypedLimit) return;
    int key = programState.lastKeyTyped;
    // Only keys that type text count: other codes in 65..122 (the numeric pad, F1 to F11) would
    // repeat the text of the last letter typed.
    if (key >= 65 && key <= 122 && keyPressed(key) && !Quenda::keyText(key).empty()) {
        // A key adds all of lastTypedText but counts once, so typedCount counts keys, not
        // characters.
        for (char c : programState.lastTypedText)
            commandLine += asciiLower(c);
        ++typedCount;
    }
    // The limit is checked again because a letter typed in the same frame may have just reached
    // 30.
    if (keyPressed(32) && typedCount < kTypedLimit) {
        commandLine += " ";
        ++typedCount;
    }
}

void TerminalScreen::step() {
    // An open terminal during the cooldown is forced into override mode with glitchCount 3, and
    // the glitch loop is started.
    if (world.terminalCooldown > 0) {
        glitchCount = 3;
        if (!looping(kGlitchLoop)) bank().loopSound(sound(kGlitchLoop));
    }
    // While the loop plays, one random glyph is added after each random wait, and each glyph
    // raises glitchCount by one.
    if (looping(kGlitchLoop)) {
        if (glitchTimer > 0) {
            --glitchTimer;
        } else {
            glitchTimer = static_cast<int32_t>(std::floor(randomReal(30.0f)));
            screenText += randomGlyph();
            ++glitchCount;
        }
    }
    // At 15 glitches the close begins with 30 frames, but only once, so the timer is not reset;
    // after that, six glyphs pour in on every frame.
    if (glitchCount >= 15) {
        if (!closing) {
            closeTimer = 30;
            closing = 1;
        }
        revealAll();
        for (int i = 0; i < 6; ++i)
            screenText += randomGlyph();
        if (looping(kGlitchLoop)) restartLoop(kGlitchLoop);
    }
    // knownTerminals shares its index with terminalSites, so entry i is the name of site i once
    // that site is found.
    for (std::size_t i = 0; i < terminalSites.size(); ++i)
        if (terminalFound(terminalSites[i]) && knownTerminals[i] != terminalSites[i].name)
            knownTerminals[i] = std::string(terminalSites[i].name);
    if (startDelay > 0) --startDelay;
    // More than 45 '#' marks replaces all of the text with the notice and the banner.
    if (std::count(screenText.begin(), screenText.end(), '#') > lineLimit)
        screenText = "`` command buffer full ``##" + std::string(kBanner);

    if (ready && !closing) {
        // The cursor alternates between ">" and blank every 5 frames.
        if (blinkTimer > 0) --blinkTimer;
        if (blinkTimer == 0) {
            blinkTimer = 5;
            cursorGlyph = cursorGlyph == ">" ? " " : ">";
        }
        typeKeys();
        if (keyPressed(13)) enter();
        // Backspace removes one character per press even when the last key typed several.
        if (keyPressed(8) && typedCount > 0) {
            if (!commandLine.empty()) commandLine.pop_back();
            --typedCount;
        }
    } else {
        cursorGlyph = " ";
        // The first key after the start delay ends the typewriter and is typed at once.
        if (keyPressed(-1) && startDelay == 0 && !closing) {
            revealAll();
            ready = 1;
            typeKeys();
        }
    }
    // Escape is ignored while closing; each escape() sets closing, so it runs at most once per
    // close.
    if (keyPressed(27) && !closing) escape();

    if (closing) {
        // The countdown drops by one per frame. With more than one glitch, every frame also renews
        // the world cooldown and adds "OK" noise, unless the 15-glitch flood is already running.
        if (closeTimer > 0) {
            --closeTimer;
            if (glitchCount > 1) {
                if (looping(kGlitchLoop)) restartLoop(kGlitchLoop);
                world.terminalCooldown = 30;
                if (glitchCount < 15) {
                    revealAll();
                    screenText += "#```OK";
                    for (int i = 0; i < 6; ++i)
                        screenText += randomGlyph();
                }
            }
        } else {
            // Reached on the first frame after the timer is 0; closed() destroys this terminal.
            closed();
        }
    }
}

void TerminalScreen::typewriterStep() {
    // The reveal advances by revealStep (0.5) per frame, two frames per character, and ready is
    // held at 0, so keys are not read while text is still typing out.
    if (static_cast<float>(static_cast<int32_t>(screenText.size()) - scrollspan) > scrollpos) {
        scrollpos += revealStep;
        ready = 0;
        // A blip plays on every second frame, and only while neither "tak" nor "ok" is playing.
        if (world.frameCounter % 2 == 0 && !playing("tak") && !playing("ok")) {
            // The blip's pitch wanders up to 10 % around its own.
            float base = loadedAssets.typingBlipBase;
            // A random whole offset, below a tenth of the base, is drawn both upward and downward,
            // and randomChoose picks one of the two for this blip.
            float up = std::floor(randomReal(base * 0.1f));
            float down = -std::floor(randomReal(base * 0.1f));
            blipPitch = randomChoose(up, down);
            bank().setSoundFrequency(sound("tak"), base + blipPitch);
            bank().playSound(sound("tak"));
        }
    } else {
        revealAll();
        ready = 1;
    }
}

void TerminalScreen::draw() {
    // The typewriter advances here, so it moves once per drawn frame, not per step.
    typewriterStep();
    drawRectangle(0, 0, 320, 480, 0, 0, 0);
    bool flicker = glitchCount > 0 && glitchTimer == 0;
    std::string shown;
    // Character i shows once i + 1 <= revealed; a revealed value of 3.5 shows 3 characters.
    float revealed = static_cast<float>(scrollspan) + scrollpos;
    for (std::size_t i = 0; i < screenText.size() && static_cast<float>(i + 1) <= revealed; ++i) {
        shown += screenText[i];
        // On flicker frames a random glyph follows each shown character.
        if (flicker) shown += randomGlyph();
    }
    // The prompt, the typed line and the cursor always show in full after the revealed text.
    shown += promptText + commandLine + cursorGlyph;
    float dx = 0;
    if (glitchCount > 0) {
        static constexpr float kShakeOffsets[6] = {-3, -2, -1, 1, 2, 3};
        // The shake offset is never 0, so a glitched screen always jumps 1 to 3 pixels left or
        // right.
        dx = kShakeOffsets[randomBelow(6)];
    }
    drawTextExt(10 + dx, 10, shown, 1.0f, 1.0f, 0xFFFFFFFFu);
    if (flicker)
        for (int i = 0; i < 6; ++i) {
            // Six stray glyphs are drawn at random spots over the screen.
            float gx = 10 + std::floor(randomReal(460.0f)), gy = 10 + std::floor(randomReal(300.0f));
            drawTextExt(gx, gy, std::string(1, randomGlyph()), 1.0f, 1.0f, 0xFFFFFFFFu);
        }
}

// ---- obj_terminal -----------------------------------------------------------------------------

namespace {

// The adapters fit each action to the table's signature, and the arguments an action does not use
// are dropped.
void doSet(obj_terminal& t, int32_t index, int32_t on) {
    t.setSwitch(index, on);
}
void doClear(obj_terminal& t, int32_t, int32_t) {
    t.clearScreen();
}
void doExit(obj_terminal& t, int32_t, int32_t) {
    t.startClosing();
}
void doList(obj_terminal& t, int32_t, int32_t) {
    t.listTerminals();
}
void doTravel(obj_terminal& t, int32_t site, int32_t) {
    t.travelToSite(site);
}
void doWorldAtlas(obj_terminal& t, int32_t, int32_t) {
    t.travelToWorldAtlas();
}
void doGhostLoop(obj_terminal& t, int32_t room, int32_t flag) {
    t.ghostLoop(room, flag);
}

// Every line the terminal answers, compared whole; any other line is an unknown command.
// Arguments: the switch index and value, the terminal site, or the hidden room and its flag.
const TerminalCommand kCommands[] = {
    {"", nullptr, 0, 0, ""},
    {"help", nullptr, 0, 0, "#AVAILABLE COMMANDS:#     SET#     TRAVEL#     CLEAR#     EXIT#"},
    {"help set", nullptr, 0, 0,
     "#SYNTAX#     SET [VARIABLE] [T\\F]##VARIABLES#     BOMBS#     WATERFALLS#     ESCALATORS#     FERRY#   "
     "  "
     "MAGIC#     GHOSTS#     DOORS#     WARP#"},
    {"help exit", nullptr, 0, 0, "#TYPE EXIT##TO CLOSE CONNECTION TO REDAV##AND UPDATE VARIABLE STATES"},
    {"help clear", nullptr, 0, 0, "#TYPE CLEAR##TO CLEAR THE COMMAND BUFFER#"},
    {"help travel", doList, 0, 0, ""},
    {"travel", doList, 0, 0, ""},
    {"set", nullptr, 0, 0, "#SYNTAX#     SET [VARIABLE] [T\\F]##TYPE HELP SET FOR LIST##OF VARIABLES#"},
    {"set bombs t", doSet, 0, 1, "#BOMBS@ TRUE#"},
    {"set bomb t", doSet, 0, 1, "#BOMBS@ TRUE#"},
    {"set bombs f", doSet, 0, 0, "#BOMBS@ FALSE#"},
    {"set bomb f", doSet, 0, 0, "#BOMBS@ FALSE#"},
    {"set waterfalls t", doSet, 1, 1, "#WATERFALLS@ TRUE#"},
    {"set waterfalls f", doSet, 1, 0, "#WATERFALLS@ FALSE#"},
    {"set escalators t", doSet, 2, 1, "#ESCALATORS@ TRUE#"},
    {"set escalators f", doSet, 2, 0, "#ESCALATORS@ FALSE#"},
    {"set ferry t", doSet, 3, 1, "#FERRY@ TRUE#"},
    {"set ferry f", doSet, 3, 0, "#FERRY@ FALSE#"},
    {"set magic t", doSet, 4, 1, "#MAGIC@ TRUE#"},
    {"set magic f", doSet, 4, 0, "#MAGIC@ FALSE#"},
    {"set ghosts t", doSet, 5, 1, "#GHOSTS@ TRUE#"},
    {"set ghosts f", doSet, 5, 0, "#GHOSTS@ FALSE#"},
    {"set doors t", doSet, 6, 1, "#DOORS@ TRUE#"},
    {"set doors f", doSet, 6, 0, "#DOORS@ FALSE#"},
    {"set warp t", doSet, 7, 1, "#WARP@ TRUE#"},
    {"set warp f", doSet, 7, 0, "#WARP@ FALSE#"},
    {"clear", doClear, 0, 0, ""},
    {"exit", doExit, 0, 0, kFlashing},
    {"travel pizzaplace", doTravel, 0, 0, ""},
    {"travel outergates", doTravel, 1, 0, ""},
    {"travel lowerpools", doTravel, 2, 0, ""},
    {"travel waterhouse", doTravel, 3, 0, ""},
    {"travel testchambr", doTravel, 4, 0, ""},
    {"travel voidportal", doTravel, 5, 0, ""},
    {"travel slimeshore", doTravel, 6, 0, ""},
    {"travel newsgrotto", doTravel, 7, 0, ""},
    {"travel slimebasin", doTravel, 8, 0, ""},
    {"travel slimecrypt", doTravel, 9, 0, ""},
    {"travel slimetunnl", doTravel, 10, 0, ""},
    {"travel upperpools", doTravel, 11, 0, ""},
    {"travel eskerhouse", doTravel, 12, 0, ""},
    {"travel echochambr", doTravel, 13, 0, ""},
    {"travel worldatlas", doWorldAtlas, 0, 0, ""},
    {"travel xwgvatwuplarzaalay", doGhostLoop, 75, 0, ""},
    {"travel gorplandut", doGhostLoop, 76, 1, ""},
    {"travel werthombax", doGhostLoop, 77, 2, ""},
};

// The ghost-loop flag of each hidden room (75, 76, 77).
uint8_t World::*const kGhostLoopFlags[3] = {&World::ghostLoopA, &World::ghostLoopB, &World::ghostLoopC};

} // namespace

const TerminalCommand* findTerminalCommand(std::string_view line) {
    // The first row equal to the whole line wins; an empty line matches the "" row, which has no
    // action and no answer.
    for (const TerminalCommand& c : kCommands)
        if (c.command == line) return &c;
    return nullptr;
}

obj_terminal::obj_terminal() {
    typeId = kTypeId;
}

void obj_terminal::enter() {
    // The echo comes first, so the typed line appears above the answer.
    echoCommandLine();
    // After "travel worldatlas" the next line is taken as the passcode. A wrong one clears the
    // flag, so each request allows one try; a right one starts the close without resetting
    // closeTimer.
    if (awaitingCredential) {
        if (commandLine == kPasscode) {
            destinationRoom = kWorldAtlasRoom;
            closing = 1;
            screenText += "#PASSCODE ACCEPTED>>>";
        } else {
            awaitingCredential = 0;
            screenText += "#ERR```#     INVALID CREDENTIAL!!!#";
        }
    } else if (const TerminalCommand* c = findTerminalCommand(commandLine)) {
        // The action runs before the row's answer is added, so text from listTerminals comes
        // first, and exit's flashing line follows the close it started.
        if (c->action) c->action(*this, c->a, c->b);
        screenText += c->answer;
        // Every matched row, the empty line included, plays "ok".
        restart("ok");
    } else {
        restart("uhuh");
        screenText +=
            "#`ERR` NO COMMAND FOR THAT##TYPE HELP [COMMAND] FOR USAGE##OR HELP FOR LIST OF COMMANDS#";
    }
    commandLine.clear();
    typedCount = 0;
}

void obj_terminal::setSwitch(int32_t index, int32_t on) {
    // Indices 0 to 7 follow the table order bombs, waterfalls, escalators, ferry, magic, ghosts,
    // doors, warp.
    setWorldSwitch(index, on != 0);
}

void obj_terminal::clearScreen() {
    screenText = std::string(kBanner);
}

void obj_terminal::startClosing() {
    // closeTimer is not reset, so the countdown runs from its current value, 60 from create unless
    // a glitch changed it.
    closing = 1;
}

void obj_terminal::listTerminals() {
    std::string text = "#SYNTAX#     TRAVEL [TERMINAL]##AVAILABLE TERMINALS#     ";
    // With no site found only the error is shown; otherwise all 14 entries are listed, the unfound
    // ones as the random names from create.
    if (std::none_of(terminalSites.begin(), terminalSites.end(), terminalFound)) {
        screenText += text + "ERR`#     NO TERMINALS FOUND#";
        return;
    }
    for (std::size_t i = 0; i < knownTerminals.size(); ++i)
        text += (i ? "#     " : "") + knownTerminals[i];
    screenText += text + "#";
}

void obj_terminal::overrideTravel(int32_t destination) {
    // Override travel skips the found check; only the current room is refused. A close already
    // under way keeps its timer.
    if (programState.currentRoomIndex == destination) {
        screenText += kInUse;
        return;
    }
    destinationRoom = destination;
    if (!closing) {
        closeTimer = 30;
        closing = 1;
    }
    screenText += "#` !!OVERRIDE XWGVATWUPLARZAALAY!! `";
}

void obj_terminal::travelToSite(int32_t index) {
    const TerminalSite& site = terminalSites[static_cast<std::size_t>(index)];
    // Override mode comes first and bypasses the found check; then the found check, the in-use
    // check, and finally normal travel.
    if (glitchCount > 0) {
        overrideTravel(site.room);
    } else if (!terminalFound(site)) {
        screenText += "#HANDSHAKE ERR`#     TERMINAL NEGOTIATION FAILS#";
    } else if (programState.currentRoomIndex == site.room) {
        screenText += kInUse;
    } else {
        destinationRoom = site.room;
        closing = 1;
        screenText += kFlashing;
    }
}

void obj_terminal::travelToWorldAtlas() {
    // In override mode the passcode is skipped as well.
    if (glitchCount > 0) {
        overrideTravel(kWorldAtlasRoom);
    } else if (programState.currentRoomIndex == kWorldAtlasRoom) {
        screenText += kInUse;
    } else {
        screenText += "#>PROVIDE CREDENTIAL>#";
        awaitingCredential = 1;
    }
}

void obj_terminal::ghostLoop(int32_t hiddenRoom, int32_t flag) {
    // Without glitches a hidden room is plain travel with no stage change. With glitches and a
    // close under way, only the destination changes.
    if (programState.currentRoomIndex == hiddenRoom) {
        screenText += kInUse;
        return;
    }
    destinationRoom = hiddenRoom;
    if (glitchCount <= 0) {
        closing = 1;
        screenText += kFlashing;
        return;
    }
    if (closing) return;
    closeTimer = 30;
    closing = 1;
    // Each hidden room counts once; entering one again repeats the current stage's answer.
    uint8_t& entered = world.*kGhostLoopFlags[flag];
    // Each of the three rooms raises the stage once, so stage 3 needs all three. Its phase 9 makes
    // the computers burst.
    if (!entered) {
        entered = 1;
        ++world.ghostLoopStage;
        world.terminalMark = 1;
    }
    switch (world.ghostLoopStage) {
    case 1:
        screenText += "#` !!GHOST LOOP INIT!! `#` I OF III `# ARE YOU CERTAIN ```#";
        break;
    case 2:
        screenText += "#` !!GHOST LOOP CONT!! `#` II OF III `# ARE YOU VERY CERTAIN ```#";
        break;
    case 3:
        screenText += "#` !!TERMINAL WORLDS DISSOLUTION!! `#` III OF III `# GOOD BYE ```#";
        world.worldPhase() = 9;
        break;
    default:
        break;
    }
}

void obj_terminal::escape() {
    closing = 1;
    // revealAll makes the flashing line appear at once.
    revealAll();
    screenText += kFlashing;
}

void obj_terminal::closed() {
    // Plays "hhha" on closing only when more than one glitch happened.
    if (glitchCount > 1 && !playing("hhha")) bank().playSound(sound("hhha"));
    scVelmosRoom* here = room;
    // The list is copied first, so both loops run over the entities as they were before any is
    // destroyed.
    std::vector<Entity*> list = here->entities;
    for (Entity* e : list)
        if (auto* computer = dynamic_cast<obj_computer*>(e)) computer->activated = 0;
    for (Entity* e : list)
        if (e->typeId == kTypeId) {
            e->dead = 1;
            here->destroyEntity(e);
        }
    GameControl.entryKind = 9;
    // Closing in the same room restarts the scene; otherwise the new room is requested and "pshew"
    // plays.
    if (destinationRoom == programState.currentRoomIndex) {
        // A new scene for the same room, so changed switches take effect.
        room_restart();
    } else {
        GameControl.requestedRoom = destinationRoom;
        bank().playSound(sound("pshew"));
    }
    world.talking = 0;
}

// ---- obj_DEADTERMINAL -------------------------------------------------------------------------

obj_DEADTERMINAL::obj_DEADTERMINAL() {
    typeId = kTypeId;
}

void obj_DEADTERMINAL::enter() {
    // Any line, even an empty one, gets the same error; the broken terminal has no command table.
    echoCommandLine();
    restart("uhuh");
    screenText += "#`ERR` REDAV DETECTS#``TERMINAL WORLDS DISSOLUTION``#REPAIR INI AND TRY AGAIN#";
    commandLine.clear();
    typedCount = 0;
}

void obj_DEADTERMINAL::escape() {
    // Without revealAll this message types out during the countdown.
    closing = 1;
    screenText += "#ERR```#SHARECART NOT FOUND!!";
}

void obj_DEADTERMINAL::closed() {
    if (glitchCount > 1 && !playing("hhha")) bank().playSound(sound("hhha"));
    // Closing the broken terminal ends the process with status 0.
    Quenda::exitProcess(0);
}

// Ties each class's kTypeId to the object type table at compile time.
static_assert(ObjectTypes::idOf("obj_computer") == obj_computer::kTypeId &&
              ObjectTypes::idOf("obj_terminal") == obj_terminal::kTypeId &&
              ObjectTypes::idOf("obj_DEADTERMINAL") == obj_DEADTERMINAL::kTypeId);
