// Window, OpenGL state and the frame loop. Diagnostics name the module "Quenda-WindowsRoot.cpp".
#include "QuendaFramework/WindowsRoot.h"

#include "QuendaFramework/GL.h"
#include "QuendaFramework/InputMethod.h"
#include "QuendaFramework/Log.h"
#include "QuendaFramework/Program.h"
#include "QuendaFramework/Renderer.h"

#include <SFML/Window.hpp>

#include <cstdio>

namespace Quenda {

void setFixedGLState() {
    glEnable(GL_SCISSOR_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void WindowsRoot::open(Program* p) {
    program = p;
    Program::setCurrent(p);
    // SFML's ContextSettings takes (depth, stencil, antialiasing, major, minor): no depth or
    // stencil buffer, no antialiasing, and a version 1.1 context requested.
    sf::ContextSettings settings(0, 0, 0, 1, 1);
    p->window = std::make_unique<sf::Window>(sf::VideoMode(1, 1, 32), "Vizuda", sf::Style::Close, settings);
    // GLEW is initialised only when glVersionNumber() reports 2.0 or more; glewExperimental has to
    // be set before glewInit for it to take effect.
    if (glVersionNumber() >= 2.0) {
        glewExperimental = GL_TRUE;
        glewInit();
    }
    sf::Vector2u size = p->window->getSize();
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    setFixedGLState();

    p->begin();

    // The first frame runs before any event is polled.
    p->inputs->poll();
    p->update();
    drawAndShow();
    // Key repeat is turned off only after the first frame; from then on a held key gives one
    // KeyPressed, not a stream of repeats.
    p->window->setKeyRepeatEnabled(false);
}

void WindowsRoot::drawAndShow() {
    // The renderer's viewport is reset before each draw, so the program's draw starts from the
    // same state every frame.
    program->renderer->resetViewport();
    program->draw();
    if (afterDraw) afterDraw();
    program->window->display();
}

bool WindowsRoot::checkRenderer() {
    if (program->renderer) return true;
    logFatal("Quenda-WindowsRoot.cpp", 83, "Program has no Renderer! ... Dying.");
    return false;
}

void WindowsRoot::handleEvent(const sf::Event& event) {
    InputManager* inputs = program->inputs.get();
    switch (event.type) {
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased:
        // Events are dropped when there is no input manager or the device is not initialised yet.
        if (inputs && inputs->keyboard->isInitialized())
            inputs->keyboard->keyEvent(event.type == sf::Event::KeyPressed ? KeyboardInput::KeyPressed
                                                                           : KeyboardInput::KeyReleased,
                                       event.key.code);
        break;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
        if (inputs && inputs->mouse->isInitialized())
            inputs->mouse->buttonEvent(event.type == sf::Event::MouseButtonPressed, event.mouseButton.x,
                                       event.mouseButton.y);
        break;
    case sf::Event::MouseMoved:
        if (inputs && inputs->mouse->isInitialized()) {
            inputs->mouse->x = event.mouseMove.x;
            inputs->mouse->y = event.mouseMove.y;
        }
        break;
    case sf::Event::Closed:
        // Closing here makes run() leave its loop right after the remaining events are drained,
        // before another frame runs.
        program->window->close();
        break;
    default:
        break;
    }
}

void WindowsRoot::frame() {
    program->inputs->poll();
    program->update();
    drawAndShow();
    if (InputManager* inputs = program->inputs.get()) {
        // Edges are cleared after update and draw, so a press or release seen during event polling
        // lasts for exactly one update.
        if (inputs->keyboard->isInitialized()) inputs->keyboard->clearEdges();
        if (inputs->mouse->isInitialized()) inputs->mouse->clearEdges();
    }
}

void WindowsRoot::finish() {
    if (program->scene) program->scene->end();
}

void WindowsRoot::run(Program* p) {
    open(p);
    for (;;) {
        // The check runs at the top of every pass; when it fails, run() returns without calling
        // finish().
        if (!checkRenderer()) return;
        sf::Event event;
        while (program->window->pollEvent(event)) handleEvent(event);
        if (!program->window->isOpen()) break;
        frame();
    }
    finish();
}

} // namespace Quenda
