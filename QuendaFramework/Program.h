// The program and scene bases. A program owns its renderer, input manager, window and scenes;
// `updateScene` runs the current scene and performs a pending switch.
#pragma once

#include <memory>

namespace sf {
class Window;
}

namespace Quenda {

class Program;
class Renderer;
class InputManager;

class Scene {
  public:
    virtual ~Scene() = default;
    virtual void begin() = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    virtual void end() {}
    virtual void background() {}

    Program* program = nullptr;
};

class Program {
  public:
    Program();
    virtual ~Program();
    virtual void begin();
    virtual void update() = 0;
    virtual void draw() = 0;
    virtual void end();
    virtual void background();

    // Runs the current scene's update, then switches to a pending scene: the old scene gets
    // its end and is freed, the new one its begin. A scene requested while the new one begins
    // stays pending for the next call.
    void updateScene();
    // Replaces any pending scene (a pending scene that never started is freed).
    void setNextScene(std::unique_ptr<Scene> next);
    void setFrameRate(int fps);

    // The one program object, made on first request by createProgram().
    static Program* getInstance();
    // The program the root runs (null before WindowsRoot opens one).
    static Program* current() { return active; }
    static void setCurrent(Program* p) { active = p; }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<Scene> nextScene;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<InputManager> inputs;
    int frameRate = 30;
    std::unique_ptr<sf::Window> window;
    unsigned mainShader = 0;

  private:
    static Program* active;
};

// Supplied by whatever links the engine into a program: makes the program object.
Program* createProgram();

// When false, setFrameRate records the rate but the window does not wait (replays, tests).
extern bool framePacing;

} // namespace Quenda
