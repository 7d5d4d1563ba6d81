// The desktop's state and the services applications use: commands, hit tests, colours, dialogs.
#include "redav/REDAVDesktop.h"

#include "QuendaFramework/Buffer.h"
#include "QuendaFramework/GL.h"
#include "QuendaFramework/InputMethod.h"
#include "QuendaFramework/Program.h"
#include "QuendaFramework/Renderer.h"
#include "QuendaFramework/SoundBank.h"
#include "QuendaFramework/platform/Platform.h"
#include "game/Atlas.h"
#include "game/Buttons.h"
#include "game/WorldState.h"
#include "game/ZORUVOVOvadovaz.h"
#include "redav/BuiltinApps.h"
#include "redav/DesktopDraw.h"
#include "redav/ScriptApp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {
// The one desktop instance; desktop() creates it on first use and resetDesktop() swaps it for a
// fresh one.
std::unique_ptr<REDAVDesktop> theDesktop;

// Yields null when there is no current program, no inputs, no mouse, or the mouse is not
// initialized yet; every hit test below then reports no hit.
const Quenda::MouseInput* activeMouse() {
    Quenda::Program* program = Quenda::Program::current();
    if (!program || !program->inputs || !program->inputs->mouse) return nullptr;
    Quenda::MouseInput* mouse = program->inputs->mouse.get();
    return mouse->isInitialized() ? mouse : nullptr;
}

// Half-open rectangle: with x = 20 and w = 80 the pointer counts as inside for columns 20 through
// 99.
bool pointerIn(int x, int y, int w, int h) {
    const Quenda::MouseInput* mouse = activeMouse();
    return mouse && mouse->x >= x && mouse->x < x + w && mouse->y >= y && mouse->y < y + h;
}

// Needs pressed[0] set in this frame as well as the pointer inside the rectangle.
bool pressedIn(int x, int y, int w, int h) {
    const Quenda::MouseInput* mouse = activeMouse();
    return mouse && mouse->pressed[0] && pointerIn(x, y, w, h);
}

// A button's pixels at application-area top `top`: at least 5 x 5 cells, reaching one cell past
// the given size. Its hit area and its drawing are the same rectangle.
struct PixelRect {
    int x, y, w, h;
};
// Example: cells (2, 2, 28, 5) with top 30 give pixels {20, 50, 290, 60}; a 3-cell-wide request is
// widened to 5 cells, so it is 60 pixels wide.
PixelRect buttonPixels(int32_t x, int32_t y, int32_t w, int32_t h, int top) {
    return {x * 10, y * 10 + top, (std::max(w, 5) + 1) * 10, (std::max(h, 5) + 1) * 10};
}

// Colour numbers 1000 to 1015 index this table directly (see resolveColour); it does not change
// with the atlas palette.
constexpr uint32_t kFixedColours[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};
} // namespace

// Creates the instance lazily, so callers never see a null desktop.
REDAVDesktop& desktop() {
    if (!theDesktop) theDesktop = std::make_unique<REDAVDesktop>();
    return *theDesktop;
}

// The previous instance is destroyed together with any application it holds.
void resetDesktop() {
    theDesktop = std::make_unique<REDAVDesktop>();
}

REDAVDesktop::REDAVDesktop() = default;
REDAVDesktop::~REDAVDesktop() = default;

// Commands are only queued here; executeCommands draws them at the end of the frame and then
// empties the list.
void REDAVDesktop::appendCommand(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d,
                                 const std::string& text) {
    commands.push_back(DrawCommand{kind, a, b, c, d, text});
}

void REDAVDesktop::setAppTitle(const std::string& text) {
    appendCommand(cmdTitle, 0, 0, 0, 0, text);
    // While the world is shown, draw returns before executeCommands, so the title command would
    // not be applied; the title is set directly as well.
    if (worldShown) title = text;
}

// Always uses a top of 30; the drawing in executeCommands uses 30 plus the title bar's offset.
bool REDAVDesktop::buttonTest(int32_t x, int32_t y, int32_t w, int32_t h) const {
    const PixelRect r = buttonPixels(x, y, w, h, 30);
    return !inputBlocked && pressedIn(r.x, r.y, r.w, r.h);
}

// The command is queued before the test, so the button is drawn whether or not it was pressed this
// frame.
bool REDAVDesktop::button(int32_t x, int32_t y, int32_t w, int32_t h, const std::string& label) {
    appendCommand(cmdButton, x, y, w, h, label);
    return buttonTest(x, y, w, h);
}

bool REDAVDesktop::checkboxTest(int32_t x, int32_t y, const std::string& label) const {
    // The hit area is the label's width at 10 pixels a character by 10 high. For x = 1, y = 2 and
    // label "ON" it spans columns 40 to 59 and rows 50 to 59. An empty label can never be hit.
    return !inputBlocked && pressedIn(x * 10 + 30, y * 10 + 30, 10 * static_cast<int>(label.size()), 10);
}

void REDAVDesktop::showError(const std::array<std::string, 8>& lines) {
    // The first box wins: a prompt or error already on screen keeps its place and these lines are
    // dropped.
    if (dialog != 0) return;
    messageLines = lines;
    dialog = 2;
}

// Examples: 1003 gives kFixedColours[3]; 17 gives palette[1]; -16 gives palette[0]. A negative n
// that is not a multiple of 16, such as -3, leaves a negative remainder, so a random opaque colour
// is made from two rand() values instead.
uint32_t REDAVDesktop::resolveColour(int32_t n) const {
    if (n >= 1000 && n <= 1015) return kFixedColours[n - 1000];
    const int32_t r = n % 16;
    if (r >= 0) return palette[r];
    const uint32_t r1 = static_cast<uint32_t>(std::rand()), r2 = static_cast<uint32_t>(std::rand());
    return 0xFF000000u | static_cast<uint32_t>((static_cast<uint64_t>(r1) * r2) % 16777215u);
}

// ---- start-up and the icon list -----------------------------------------------------------

namespace {
// The title shown whenever no application is running.
constexpr const char* kSystemTitle = "REDAV III.I";

// Used only to make the icon sort ignore case.
std::string lowered(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

// worldShown is cleared before setAppTitle, so the system title arrives as a queued command and
// takes effect at the first executeCommands.
void REDAVDesktop::init() {
    clearR = clearG = clearB = 1.0f;
    titleBarShown = 1;
    worldReset();
    title = "";
    worldShown = 0;
    dialog = 0;
    // Stays blocked until draw has counted five frames.
    inputBlocked = 1;
    setAppTitle(kSystemTitle);
    startupFrames = viewportFrames = page = 0;
    stopAllSounds = 0;
    // resolveColour, the dialogs and the title bar all read this copy of the atlas palette.
    std::copy(std::begin(atlas.palette), std::end(atlas.palette), std::begin(palette));
    std::printf("Howdy howdy howdy.\n");
    refresh();
    std::printf("nope.\n");
}

void REDAVDesktop::refresh() {
    std::printf("refresh\n");
    // PARAMETERS is pushed before the sort runs, so it is always the first icon.
    entries.clear();
    entries.push_back(IconEntry{"PARAMETERS", Quenda::resourcePath("parameters.redav")});

    std::vector<std::string> paths;
    const std::string folder = Quenda::resourcePath("REDAV");
    std::error_code ec;
    // The error_code overload does not throw; a missing folder just leaves the three built-in
    // icons.
    if (!std::filesystem::is_directory(folder, ec)) {
        std::printf("Incorrect handle: %s\n", Quenda::resourcePath("REDAV/*.redav").c_str());
    } else {
        for (const std::string& name : Quenda::platform::listDirectory(folder, "*.redav"))
            paths.push_back(Quenda::resourcePath("REDAV/" + name));
    }
    // The three built-ins are listed even when no such file exists on disk.
    for (const char* builtin : {"REDAV/ART.REDAV", "REDAV/TRAVEL.REDAV", "REDAV/JUKEBOX.REDAV"}) {
        const std::string path = Quenda::resourcePath(builtin);
        // A file of the same name on disk is the same icon; list it once.
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    }
    // The sort compares whole paths, but they share the same folder prefix, so the order is by
    // file name. stable_sort keeps names that differ only in case in their listed order.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const std::string& a, const std::string& b) { return lowered(a) < lowered(b); });
    for (const std::string& path : paths) {
        const std::size_t slash = path.find_last_of('/');
        const std::string label = slash == std::string::npos ? path : path.substr(slash + 1);
        std::printf("SUBSTR = %s | P = %s\n", label.c_str(), path.c_str());
        entries.push_back(IconEntry{label, path});
    }
    // Paging starts only above six entries, at five a page. With 12 entries, 11 / 5 = 2, so pages
    // 0 to 2 exist. The clamp keeps page valid when the list shrinks.
    const int pages = entries.size() > 6 ? static_cast<int>(entries.size() - 1) / 5 : 0;
    page = std::clamp(page, 0, pages);
}

bool REDAVDesktop::launch(const IconEntry& entry) {
    std::unique_ptr<SCMOSAPP> app;
    // Labels are compared exactly, so a file on disk named in lower case, such as "art.redav",
    // falls through to ScriptApp.
    if (entry.label == "ART.REDAV") {
        app = std::make_unique<SCMOSAPP_ART>();
    } else if (entry.label == "TRAVEL.REDAV") {
        app = std::make_unique<SCMOSAPP_TRAVEL>();
    } else if (entry.label == "JUKEBOX.REDAV") {
        app = std::make_unique<SCMOSAPP_JUKEBOX>();
    } else if (entry.label == "VELMOS.REDAV") {
        title = "VELMOS";
        worldShown = 1;
        GameControl.flag = 1;
        if (firstLaunch) {
            // The room for the first opening depends on the world's phase; later openings use
            // savedRoom.
            const int room = world.worldPhase() == 9 ? 78 : 2;
            GameControl.requestedRoom = room;
            programState.roomMode = 1;
            room_goto(room);
            firstLaunch = 0;
        } else {
            GameControl.entryKind = 9;
            // Re-entering the room already current restarts it; any other saved room is requested,
            // with the transition sound.
            if (savedRoom == programState.currentRoomIndex) {
                room_restart();
            } else {
                GameControl.requestedRoom = savedRoom;
                auto& bank = Quenda::soundBank();
                bank.playSound(bank.idOf("SOUNDS/pshew.ogg"));
            }
            world.talking = 0;
        }
        return false;
    } else {
        app = std::make_unique<ScriptApp>(entry.path);
    }
    // The application is stored as running before open, so the base open saves the pitches and
    // then the script's open runs.
    runningApp = std::move(app);
    runningLabel = entry.label;
    runningApp->open();
    return true;
}

// ---- the frame --------------------------------------------------------------------------------

void REDAVDesktop::draw() {
    auto& bank = Quenda::soundBank();
    Quenda::Program* program = Quenda::Program::current();
    Quenda::Renderer* renderer = program ? program->renderer.get() : nullptr;

    // A one-shot request: it is cleared here and acted on once.
    if (stopAllSounds) {
        stopAllSounds = 0;
        bank.stopEverySound();
    }
    // Capped at 5, so the counter stops growing once input has opened.
    if (startupFrames < 5) ++startupFrames;
    // Input opens after the first five frames and stays open except under a dialog (and while
    // the room world covers the desktop, whose hidden buttons must not react).
    inputBlocked = startupFrames < 5 || worldShown ? 1 : 0;
    // Capped at 3; nothing in this file reads it.
    if (viewportFrames < 3) ++viewportFrames;
    // The room world clears and covers the whole screen right after; nothing here would show,
    // and no application can run while it is up.
    if (worldShown && !runningApp) return;
    if (renderer) renderer->setViewport(0, 0, 320, 480, 320, 480);
    glClearColor(clearR, clearG, clearB, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // A dialog answers presses from the frame after it opened, not the press that opened it.
    const bool dialogWasUp = dialog != 0;
    // With no application, the desktop draws the icon list and page arrows itself, as ordinary
    // button commands.
    if (!runningApp) {
        appendCommand(cmdColor, 0, 15);
        appendCommand(cmdActiveColor, 15, 6);
        const int count = static_cast<int>(entries.size());
        const bool paged = count > 6;
        // Example with 12 entries on page 1: first = 5 and shown = min(5, 7) = 5.
        const int first = paged ? 5 * page : 0;
        const int shown = paged ? std::min(5, count - first) : count;
        int launchIndex = -1;
        for (int i = 0; i < shown; ++i) {
            appendCommand(cmdColor, 0, 15);
            appendCommand(cmdActiveColor, 15, i == 0 ? 8 : 9);
            // button() comes first in the condition, so every icon is still queued and drawn after
            // one has been hit. The launchIndex check keeps the first hit.
            if (button(2, 2 + 7 * i, 28, 5, entries[first + i].label) && launchIndex < 0)
                launchIndex = first + i;
        }
        if (paged) {
            appendCommand(cmdColor, 0, 15);
            appendCommand(cmdActiveColor, 15, 6);
            if (page > 0) {
                // Both page arrows sit on row 37, left at column 2 and right at column 25. They
                // appear only when there is a page in that direction.
                if (button(2, 37, 5, 5, std::string(1, '\x1B'))) --page;
            }
            if (page < (count - 1) / 5) {
                if (button(25, 37, 5, 5, std::string(1, '\x1A'))) ++page;
            }
        }
        // An entry with this label is shown but never launched.
        if (launchIndex >= 0 && entries[launchIndex].label != "NO TRAVEL YET") {
            // launch gets its own copy rather than a reference into entries.
            const IconEntry entry = entries[launchIndex];
            launch(entry);
        }
    } else if (dialog == 0) {
        // Escape asks too, so a full-screen application (no title bar) can always be left.
        if (!inputBlocked &&
            ((titleBarShown && titleBarOffset == 0 && pressedIn(0, 0, 320, 30)) || keyPressed(27)))
            dialog = 1;
        // The application still runs in the frame the prompt opens.
        runningApp->run();
    }
    // Once a dialog is up, no button drawn this frame shows lit.
    if (dialog != 0) inputBlocked = 1;

    // Order sets the layering: the application's commands first, then the dialog over them, then
    // the title bar on top.
    executeCommands();
    drawDialog(dialogWasUp);
    drawTitleBar();

    // Quitting happens after drawing: switchesFromText runs before close, and refresh picks up
    // files added while the application ran.
    if (runningApp && runningApp->quitRequested) {
        dialog = 0;
        switchesFromText();
        runningApp->close();
        runningApp.reset();
        runningLabel.clear();
        setAppTitle(kSystemTitle);
        refresh();
    }
}

void REDAVDesktop::executeCommands() {
    // The first pass follows only background changes. It keeps the colour in effect at the last
    // clear in clearR/G/B, which the next frame's glClear uses. The second pass then starts from
    // the background this pass ended on.
    for (const DrawCommand& c : commands) {
        if (c.kind == cmdColor && c.b != kKeepColour) background = resolveColour(c.b);
        if (c.kind == cmdClear) {
            // Example: a background of 0xFF0000AA gives R = 0, G = 0 and B = 170 / 255, about
            // 0.667.
            clearR = ((background >> 16) & 0xFF) / 255.0f;
            clearG = ((background >> 8) & 0xFF) / 255.0f;
            clearB = (background & 0xFF) / 255.0f;
        }
    }
    // Full-screen applications draw from the top once the title bar has slid away.
    const int top = 30 + titleBarOffset;
    for (const DrawCommand& c : commands) {
        switch (c.kind) {
        case cmdClear:
            fillRect(0, top, 320, 480 - top, background);
            break;
        case cmdColor:
            foreground = resolveColour(c.a);
            if (c.b != kKeepColour) background = resolveColour(c.b);
            break;
        case cmdActiveColor:
            activeColor = resolveColour(c.a);
            if (c.b != kKeepColour) activeColor2 = resolveColour(c.b);
            break;
        case cmdTitle:
            title = c.text;
            break;
        case cmdRect:
            fillRect(c.a * 10, c.b * 10 + top, c.c * 10, c.d * 10, foreground);
            break;
        case cmdText:
            // Text-mode cells: each character on its own background cell.
            fillRect(c.a * 10, c.b * 10 + top, 10 * static_cast<int>(c.text.size()), 10, background);
            drawText8(c.a * 10, c.b * 10 + top, c.text, foreground);
            break;
        case cmdButton: {
            const PixelRect r = buttonPixels(c.a, c.b, c.c, c.d, top);
            // Lit follows hovering, not pressing, and never shows while input is blocked.
            const bool lit = !inputBlocked && pointerIn(r.x, r.y, r.w, r.h);
            drawButton(r.x, r.y, r.w, r.h, c.text, lit ? activeColor2 : background,
                       lit ? activeColor : foreground, lit);
            break;
        }
        case cmdCheckbox:
            drawCheckbox(c.a * 10, c.b * 10 + top, c.c != 0, c.d != 0, c.text, background, foreground);
            break;
        default:
            break;
        }
    }
    // Emptied so that each frame draws only what was queued in that frame.
    commands.clear();
}

// ---- dialogs and the title bar ------------------------------------------------------------------

void REDAVDesktop::drawDialog(bool answerable) {
    if (dialog == 0) return;
    const uint32_t face = palette[15], ink = palette[0], band = 0xFF0000AA;
    // The force-quit prompt is 92 pixels high, with y = 194; the error box is 176 high, with y =
    // 152.
    const int lines = dialog == 1 ? 1 : 8;
    const int x = 20, w = 280, h = 80 + lines * 12;
    const int y = (480 - h) / 2;
    // A semi-transparent shadow offset 4 pixels down and right, drawn first so the box covers most
    // of it.
    fillRect(x + 4, y + 4, w, h, 0x80000000);
    fillRect(x, y, w, h, ink);
    fillRect(x + 1, y + 1, w - 2, h - 2, face);
    fillRect(x + 1, y + 1, w - 2, 16, band);
    // The heading is centred as 190 pixels wide, 19 characters at 10 pixels each: (280 - 190) / 2
    // = 45, so it starts at x = 65.
    drawText8(x + (w - 190) / 2, y + 4, "SYSTEM NOTIFICATION", 0xFFFFFFFF);
    if (dialog == 1) {
        drawText8(x + (w - 190) / 2, y + 30, "FORCE QUIT PROGRAM?", ink);
    } else {
        for (int i = 0; i < 8; ++i)
            drawText8(x + 30, y + 24 + i * 12, messageLines[i], ink);
    }
    const int by = y + h - 34;
    // answerable is false in the frame the dialog opened, so the press that opened it cannot also
    // answer it. A code2 of 0 means no second key.
    auto pressed = [&](int bx, int code1, int code2) {
        return answerable && (pressedIn(bx, by, 80, 26) || keyPressed(code1) || (code2 && keyPressed(code2)));
    };
    if (dialog == 1) {
        const bool yesLit = pointerIn(x + 40, by, 80, 26), noLit = pointerIn(x + 160, by, 80, 26);
        drawButton(x + 40, by, 80, 26, "YES", yesLit ? ink : face, yesLit ? face : ink, yesLit);
        drawButton(x + 160, by, 80, 26, "NO", noLit ? ink : face, noLit ? face : ink, noLit);
        // YES, or key 13, asks the running application to quit; draw then closes it after this
        // frame.
        if (pressed(x + 40, 13, 0)) {
            if (runningApp) runningApp->quitRequested = 1;
            dialog = 0;
        } else if (pressed(x + 160, 27, 0)) {
            dialog = 0;
        }
    } else {
        const bool okLit = pointerIn(x + 100, by, 80, 26);
        drawButton(x + 100, by, 80, 26, "OK", okLit ? ink : face, okLit ? face : ink, okLit);
        // The error box's OK, key 13 or key 27 also ends the running application; with none
        // running, it only closes the box.
        if (pressed(x + 100, 13, 27)) {
            std::printf("RES = %i\n", 1);
            if (runningApp) runningApp->quitRequested = 1;
            dialog = 0;
        }
    }
}

void REDAVDesktop::drawTitleBar() {
    if (runningApp)
        titleBarShown = runningApp->fullScreen ? 0 : 1;
    else {
        titleBarShown = 1;
        titleBarOffset = 0;
    }
    // The bar slides 6 pixels a frame, so moving between 0 and -30 takes five frames.
    if (titleBarShown)
        titleBarOffset = std::min(0, titleBarOffset + 6);
    else
        titleBarOffset = std::max(-30, titleBarOffset - 6);
    // Fully slid away, nothing is drawn and the application owns the whole screen.
    if (titleBarOffset <= -30) return;
    const int y = titleBarOffset;
    const uint32_t bar = palette[1];
    fillRect(0, y, 320, 30, bar);
    fillRect(0, y + 29, 320, 1, palette[0]);
    drawText8(10, y + 10, title, 0xFFFFFFFF);
    // The close mark appears only while an application runs.
    if (runningApp) drawText8(290, y + 10, std::string(1, 'x'), 0xFFFFFFFF);
}
