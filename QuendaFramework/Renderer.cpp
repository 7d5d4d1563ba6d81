// Renderer: window size and title, viewports with the y flip to OpenGL's bottom-left origin.
#include "QuendaFramework/Renderer.h"

#include "QuendaFramework/GL.h"
#include "QuendaFramework/Program.h"

#include <SFML/Window/VideoMode.hpp>
#include <SFML/Window/Window.hpp>

#include <cstdio>

namespace Quenda {

Renderer::Renderer(Program* p, int32_t pipe) : program(p), pipeline(pipe) {}

// Stores the size even when no window exists yet. setViewport's y flip and resetViewport read
// displayHeight and displayWidth, so they stay correct before a window is attached.
void Renderer::setDisplaySize(uint32_t width, uint32_t height) {
    std::printf("set display size: %u %u\n", width, height);
    displayHeight = height;
    displayWidth = width;
    if (program && program->window) program->window->setSize(sf::Vector2u(width, height));
}

void Renderer::setTitle(const std::string& text) {
    title = text;
    if (program && program->window) program->window->setTitle(text);
}

void Renderer::centerWindow() {
    if (!program || !program->window) return;
    sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    sf::Vector2u size = program->window->getSize();
    // Integer halves of the desktop and window sizes. For example, a 1920x1080 desktop and an
    // 800x600 window give the position (560, 240).
    program->window->setPosition(sf::Vector2i(static_cast<int>(desktop.width / 2 - size.x / 2),
                                              static_cast<int>(desktop.height / 2 - size.y / 2)));
}

void Renderer::setViewport(int32_t x, int32_t y, int32_t width, int32_t height, int32_t logicalWidth,
                           int32_t logicalHeight) {
    // The logical size is kept with the viewport because Sprite scales logical coordinates by it.
    // The pixel rectangle only goes to GL.
    viewport = Viewport{x, y, width, height, logicalWidth, logicalHeight};
    // Callers give y from the top, but OpenGL counts from the bottom of the surface. That surface
    // is the render target when one is set, and the display otherwise. For example, with a full
    // height of 600, y 100 and height 200, the GL y is 600 - 200 - 100 = 300.
    int32_t full = renderTarget ? renderTarget->height : static_cast<int32_t>(displayHeight);
    glScissor(x, full - height - y, width, height);
    glViewport(x, full - height - y, width, height);
}

void Renderer::resetViewport() {
    int32_t w = static_cast<int32_t>(displayWidth), h = static_cast<int32_t>(displayHeight);
    // Logical size equals pixel size here, so sprites map one unit to one pixel.
    viewport = Viewport{0, 0, w, h, w, h};
    glScissor(0, 0, w, h);
    glViewport(0, 0, w, h);
}

} // namespace Quenda
