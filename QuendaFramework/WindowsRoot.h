// The root: opens the window, prepares the fixed OpenGL state, runs the program's begin and
// then one update + draw per frame until the window closes. The loop is split into steps so a
// replay can drive frames itself with the same code.
#pragma once

#include <functional>

namespace sf {
class Event;
}

namespace Quenda {

class Program;

class WindowsRoot {
  public:
    // Opens the window and runs the whole loop; returns when the window closes.
    void run(Program* program);

    // The steps of run(): open + begin + first frame; event handling; one frame; shut-down.
    void open(Program* program);
    void handleEvent(const sf::Event& event);
    // Top-of-pass check: false (after the FATAL line) when the program has no renderer.
    bool checkRenderer();
    void frame();
    void finish();

    // Called after the program's draw, before the window shows the frame (screenshots).
    std::function<void()> afterDraw;

    Program* program = nullptr;

  private:
    void drawAndShow();
};

// The OpenGL state the whole run keeps: scissor test, the three client arrays, 2D textures,
// alpha blending. No depth test.
void setFixedGLState();

// Process entry shared by the game's main and any other program on the engine:
// timer resolution, socket start-up, the program instance, the run. Returns the exit code.
int runMain();

} // namespace Quenda
