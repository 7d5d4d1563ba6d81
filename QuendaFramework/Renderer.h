// The renderer: display size, window title, the current viewport and the pipeline in use
// (2 = shaders, 1 = fixed function). Drawing itself is done by sprites.
#pragma once

#include <cstdint>
#include <string>

namespace Quenda {

class Program;

struct Viewport {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t logicalWidth = 0, logicalHeight = 0;
};

struct RenderTarget {
    int32_t height = 0;
};

class Renderer {
  public:
    Renderer(Program* program, int32_t pipeline);

    void setDisplaySize(uint32_t width, uint32_t height);
    void setTitle(const std::string& text);
    void centerWindow();
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height, int32_t logicalWidth,
                     int32_t logicalHeight);
    // Viewport, scissor and logical size to the whole display.
    void resetViewport();

    Program* program;
    uint32_t displayWidth = 0, displayHeight = 0;
    std::string title;
    Viewport viewport;
    RenderTarget* renderTarget = nullptr;
    int32_t pipeline;
};

} // namespace Quenda
