// Program and scene switching.
#include "QuendaFramework/Program.h"

#include "QuendaFramework/InputMethod.h"
#include "QuendaFramework/Renderer.h"

#include <SFML/Window/Window.hpp>

#include <cstdio>

namespace Quenda {

// The destructor clears this pointer when it points at the program being destroyed.
Program* Program::active = nullptr;
bool framePacing = true;

Program::Program() = default;

Program::~Program() {
    // Scenes go before the services they may use.
    nextScene.reset();
    scene.reset();
    if (active == this) active = nullptr;
}

void Program::begin() { std::printf("Program::begin() -- This method must be overridden by a child class.\n"); }

void Program::end() {
    std::printf("Program::end() -- This method must be overridden by a child class.\n");
    // Releasing the window here means a later setFrameRate only records the rate.
    window.reset();
}

void Program::background() { std::printf("Program::background() -- This method only called on mobile.\n"); }

void Program::updateScene() {
    // The update runs before the switch, so a scene set during the update takes over within the
    // same call.
    if (scene) scene->update();
    if (nextScene) {
        if (scene) scene->end();
        scene.reset();
        // Moving the scene out of nextScene before begin leaves the slot empty, so a request made
        // inside begin does not overwrite the scene being started.
        std::unique_ptr<Scene> incoming = std::move(nextScene);
        Scene* started = incoming.get();
        scene = std::move(incoming);
        started->begin();
    }
}

void Program::setNextScene(std::unique_ptr<Scene> next) {
    // The back-pointer is set before the scene can begin.
    if (next) next->program = this;
    nextScene = std::move(next);
}

void Program::setFrameRate(int fps) {
    frameRate = fps;
    // A limit of 0 turns frame limiting off, which happens when framePacing is false or fps is 0
    // or less; with no window the rate is only recorded.
    if (window) window->setFramerateLimit(framePacing && fps > 0 ? static_cast<unsigned>(fps) : 0);
}

} // namespace Quenda
