// Replay driver. Input goes through the root's own event handler, frames through the root's
// own frame step, so a replay exercises the same code as a player.
#include "tools/replay/ReplayDriver.h"

#include "QuendaFramework/Exit.h"
#include "QuendaFramework/GL.h"
#include "QuendaFramework/InputMethod.h"
#include "QuendaFramework/Program.h"
#include "QuendaFramework/Renderer.h"
#include "QuendaFramework/WindowsRoot.h"
#include "QuendaFramework/platform/Platform.h"
#include "tools/replay/ReplayHooks.h"
#include "tools/replay/ReplayScript.h"

#include <SFML/Window.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace replay {

// The default hooks seed only the C library's rand.
void Hooks::seed(unsigned value) { std::srand(value); }

namespace {

// Thrown by the exit handler so the script can finish after the program asked to exit.
struct ProgramExit {
    // The code the program passed to its exit call. It becomes the driver's exit code.
    int code;
};

// Runs a parsed script against the real root. Commands queue events in `pending`, and runFrame
// delivers them through the root's event handler before stepping one frame. Every exit path sets
// `exited`.
class Driver {
  public:
    int run(const std::vector<Command>& script);

  private:
    void runFrame();
    void key(bool down, int code);
    bool execute(const Command& c);
    nlohmann::json state();
    bool writeShot(const std::string& file);

    Quenda::WindowsRoot root;
    Quenda::Program* program = nullptr;
    std::unique_ptr<Hooks> hooks;
    // Events wait here until the next runFrame delivers them, in the order they were queued.
    std::vector<sf::Event> pending;
    // Counts the frame of root.open plus each completed frame step; this is what "frame" shows in
    // the state.
    long frames = 0;
    bool exited = false;
    int exitCode = 0;
    bool capture = false;
    // The last drawn frame, read back by afterDraw with GL's bottom-up rows. It stays empty unless
    // the script contains a shot.
    std::vector<unsigned char> lastFrame;
    int shotWidth = 0, shotHeight = 0;
};

// Does nothing once the program has exited. A failed renderer check ends the run with exit code 0.
// A window closed by the queued events is finished without drawing, and an exit call raised during
// any step is caught here.
void Driver::runFrame() {
    if (exited) return;
    try {
        if (!root.checkRenderer()) {
            exited = true;
            return;
        }
        for (const sf::Event& e : pending) root.handleEvent(e);
        pending.clear();
        if (!program->window->isOpen()) {
            root.finish();
            exited = true;
            return;
        }
        root.frame();
        ++frames;
    } catch (const ProgramExit& e) {
        exited = true;
        exitCode = e.code;
    }
}

void Driver::key(bool down, int code) {
    sf::Event e;
    e.type = down ? sf::Event::KeyPressed : sf::Event::KeyReleased;
    // The four modifier flags are all false, so scripted keys never carry modifiers.
    e.key = sf::Event::KeyEvent{static_cast<sf::Keyboard::Key>(code), false, false, false, false};
    pending.push_back(e);
}

// exitCode is null while the program still runs. The game's fields are added only before exit.
nlohmann::json Driver::state() {
    nlohmann::json s = nlohmann::json::object();
    s["frame"] = frames;
    s["title"] = program && program->renderer ? program->renderer->title : std::string();
    s["exitCode"] = exited ? nlohmann::json(exitCode) : nlohmann::json(nullptr);
    if (hooks && !exited) hooks->describe(s);
    return s;
}

bool Driver::writeShot(const std::string& file) {
    // Fails when nothing has been drawn yet, for example a shot before the first frame.
    if (lastFrame.empty()) {
        std::fprintf(stderr, "replay: no frame drawn yet for '%s'\n", file.c_str());
        return false;
    }
    // GL rows run bottom-up; PNG rows top-down.
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(file.c_str(), shotWidth, shotHeight, 4, lastFrame.data(), shotWidth * 4) != 0;
}

// Returns false on a failure that should stop the script, which makes run return 2. A failed
// expect exits the process itself with code 3.
bool Driver::execute(const Command& c) {
    const auto& a = c.args;
    // A non-numeric argument gives 0.
    auto number = [](const std::string& s) { return std::strtol(s.c_str(), nullptr, 10); };
    if (c.name == "seed") {
        if (hooks) hooks->seed(static_cast<unsigned>(number(a[0])));
    } else if (c.name == "wait") {
        // "wait 0" or a non-numeric count runs no frames.
        for (long i = 0; i < number(a[0]); ++i) runFrame();
    } else if (c.name == "down" || c.name == "up") {
        key(c.name == "down", keyFromName(a[0]));
        runFrame();
    } else if (c.name == "tap") {
        key(true, keyFromName(a[0]));
        runFrame();
        key(false, keyFromName(a[0]));
        runFrame();
    } else if (c.name == "type") {
        // Each character takes two frames. An untypable character stops the command, but the keys
        // typed before it stay typed.
        for (char ch : c.rest) {
            int k = keyFromChar(ch);
            if (k < 0) {
                std::fprintf(stderr, "replay: line %d: no key types '%c'\n", c.line, ch);
                return false;
            }
            key(true, k);
            runFrame();
            key(false, k);
            runFrame();
        }
    } else if (c.name == "click") {
        int x = static_cast<int>(number(a[0])), y = static_cast<int>(number(a[1]));
        sf::Event move;
        move.type = sf::Event::MouseMoved;
        move.mouseMove = sf::Event::MouseMoveEvent{x, y};
        sf::Event press;
        press.type = sf::Event::MouseButtonPressed;
        press.mouseButton = sf::Event::MouseButtonEvent{sf::Mouse::Left, x, y};
        pending.push_back(move);
        pending.push_back(press);
        runFrame();
        sf::Event release = press;
        release.type = sf::Event::MouseButtonReleased;
        pending.push_back(release);
        runFrame();
    } else if (c.name == "shot") {
        if (!writeShot(a[0])) {
            std::fprintf(stderr, "replay: line %d: could not write '%s'\n", c.line, a[0].c_str());
            return false;
        }
    } else if (c.name == "state") {
        std::string text = state().dump(2);
        // "-" writes the state to standard output; any other argument is a file path.
        if (a[0] == "-") {
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
        } else {
            std::ofstream out(a[0]);
            out << text << "\n";
            if (!out) {
                std::fprintf(stderr, "replay: line %d: could not write '%s'\n", c.line, a[0].c_str());
                return false;
            }
        }
    } else if (c.name == "expect") {
        std::string error;
        if (!compare(lookup(state(), a[0]), a[1], a[2], error)) {
            std::fprintf(stderr, "replay: line %d: expect %s %s %s failed: %s\n", c.line, a[0].c_str(), a[1].c_str(),
                         a[2].c_str(), error.c_str());
            std::fflush(stdout);
            // Leaves at once with code 3, without finishing the root.
            std::exit(3);
        }
    } else if (c.name == "quit") {
        // run stops the script after this command.
        return true;
    } else {
        // Any other name goes to the game's hooks. A false return means no one knows the name; a
        // filled `error` means bad arguments.
        std::string error;
        if (!hooks || !hooks->command(c.name, a, error)) {
            std::fprintf(stderr, "replay: line %d: unknown command '%s'\n", c.line, c.name.c_str());
            return false;
        }
        if (!error.empty()) {
            std::fprintf(stderr, "replay: line %d: %s\n", c.line, error.c_str());
            return false;
        }
    }
    return true;
}

int Driver::run(const std::vector<Command>& script) {
    // Seeds at the top of the script stand in for the clock at start, so begin is repeatable.
    long long startSeed = 1;
    std::size_t first = 0;
    // Seed commands at the very start are used here and skipped by the loop below. Only the last
    // one counts, so "seed 5" then "seed 7" starts from 7. With none, the seed is 1.
    while (first < script.size() && script[first].name == "seed")
        startSeed = std::strtoll(script[first++].args[0].c_str(), nullptr, 10);
    Quenda::platform::setFixedTime(startSeed);
    std::srand(static_cast<unsigned>(startSeed));
    Quenda::framePacing = false;
    // Frames are read back only when some shot command appears anywhere in the script.
    for (const Command& c : script)
        if (c.name == "shot") capture = true;

    // The exit call throws instead of ending the process, so runFrame or the open below catch it
    // and the script can go on.
    Quenda::setExitHandler([](int code) { throw ProgramExit{code}; });
    hooks = createHooks();
    program = Quenda::Program::getInstance();
    if (capture) {
        // After each draw, reads the whole display back at its current size.
        root.afterDraw = [this]() {
            shotWidth = static_cast<int>(program->renderer->displayWidth);
            shotHeight = static_cast<int>(program->renderer->displayHeight);
            lastFrame.assign(static_cast<std::size_t>(shotWidth) * shotHeight * 4, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, shotWidth, shotHeight, GL_RGBA, GL_UNSIGNED_BYTE, lastFrame.data());
        };
    }
    // An exit call during open is caught the same way as during a frame.
    try {
        root.open(program);
        ++frames;
    } catch (const ProgramExit& e) {
        exited = true;
        exitCode = e.code;
    }
    program->inputs->mouse->followSystemCursor = false;

    // The first failing command ends the run with code 2.
    for (std::size_t i = first; i < script.size(); ++i) {
        if (!execute(script[i])) return 2;
        if (script[i].name == "quit") break;
    }
    // A program that never exited is finished here, and the run returns 0. Otherwise the run
    // returns the program's own exit code.
    if (!exited) root.finish();
    std::fflush(stdout);
    return exited ? exitCode : 0;
}

} // namespace

// Takes exactly one script path. Usage, read and parse errors all return 2 before any program is
// opened.
int replayMain(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SCRIPT\n", argc > 0 ? argv[0] : "redav-replay");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read '%s'\n", argv[1]);
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Command> script;
    std::string error;
    if (!parseScript(text.str(), script, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        return 2;
    }
    Driver driver;
    return driver.run(script);
}

} // namespace replay
