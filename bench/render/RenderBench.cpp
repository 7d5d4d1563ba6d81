// Draws 1,500 and 14,000 quads of 10 x 10 from a 1024 x 1024 texture per frame with our sprite
// pipeline (one sprite object, one instance per atlas cell, as the game draws), with one
// sf::Sprite per quad and with one sf::VertexArray, and prints ms per frame: the CPU time to
// issue the frame, then the time including glFinish. Ratios are against sf::VertexArray.
#include "QuendaFramework/GL.h"
#include "QuendaFramework/Renderer.h"
#include "QuendaFramework/Shader.h"
#include "QuendaFramework/Sprite.h"
#include "QuendaFramework/Texture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <SFML/Graphics.hpp>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Averages per measured frame, in milliseconds.
struct Result {
    double cpuMs, totalMs;
};

// The warm-up frame and its glFinish keep first-use costs and queued work out of the timings;
// cpuMs covers only issuing the draw calls, while totalMs also waits for the GPU to finish.
Result measure(sf::RenderWindow& window, int frames, const std::function<void()>& drawFrame) {
    // One warm-up frame, then the measured ones.
    drawFrame();
    glFinish();
    double cpu = 0, total = 0;
    for (int f = 0; f < frames; ++f) {
        auto t0 = Clock::now();
        drawFrame();
        auto t1 = Clock::now();
        glFinish();
        auto t2 = Clock::now();
        cpu += std::chrono::duration<double, std::milli>(t1 - t0).count();
        total += std::chrono::duration<double, std::milli>(t2 - t0).count();
    }
    (void)window;
    return {cpu / frames, total / frames};
}

} // namespace

int main() {
    const char* png = "/tmp/redav-bench-atlas.png";
    {
        std::vector<unsigned char> px(1024 * 1024 * 4);
        std::mt19937 rng(7);
        // Random bytes, alpha included, come from a fixed seed, so every run loads the same atlas.
        for (auto& b : px) b = static_cast<unsigned char>(rng());
        stbi_write_png(png, 1024, 1024, 4, px.data(), 1024 * 4);
    }
    // This is the same context request the engine makes: no depth or stencil buffer, version 1.1.
    sf::RenderWindow window(sf::VideoMode(320, 480), "bench", sf::Style::Close, sf::ContextSettings(0, 0, 0, 1, 1));
    window.setActive(true);
    glewExperimental = GL_TRUE;
    glewInit();

    std::printf("OpenGL: %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    std::fflush(stdout);
    // Hide the engine's set-up chatter.
    int saved = dup(1);
    // Standard output goes to /dev/null while the shader is built and the texture loaded, then is
    // restored, the same steps quietly() in Quiet.h takes.
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    Quenda::megashader = Quenda::buildGameShader(ASSETS_DIR "/shaders/Shader.vsh", ASSETS_DIR "/shaders/Shader.fsh",
                                                 "megashader is null");
    Quenda::Texture texture;
    texture.loadTexture(png);
    std::fflush(stdout);
    dup2(saved, 1);
    close(devnull);
    close(saved);
    Quenda::Renderer renderer(nullptr, 2);
    // Set to the window's 320 x 480 size.
    renderer.displayWidth = 320;
    renderer.displayHeight = 480;

    // One sprite with 256 instances over the atlas, as the game's multi-frame sprites are.
    Quenda::Sprite sprite(&renderer);
    sprite.setTexture(&texture);
    sprite.setInstanceCount(256);
    // The frames form a 16 x 16 grid of 10-pixel cells: instance 17 is the cell at (10, 10), and
    // the grid covers the atlas's top-left 160 x 160.
    for (int i = 0; i < 256; ++i) sprite.setFrame(i, (i % 16) * 10, (i / 16) * 10, 10, 10);
    sprite.setSize(10, 10);

    sf::Texture sfTexture;
    sfTexture.loadFromFile(png);
    std::vector<sf::Sprite> sfSprites;

    const int frames = 60;
    std::printf("\n%-16s %7s %10s %12s %10s\n", "method", "quads", "cpu ms", "+finish ms", "ratio");
    for (int count : {1500, 14000}) {
        std::vector<sf::Vector2f> positions(count);
        std::mt19937 rng(11);
        // Positions are kept under 310 x 470 so each 10-pixel quad stays inside the window; the
        // fixed seed gives every method the same positions.
        for (auto& p : positions) p = sf::Vector2f(static_cast<float>(rng() % 310), static_cast<float>(rng() % 470));

        auto ours = [&]() {
            renderer.resetViewport();
            glClear(GL_COLOR_BUFFER_BIT);
            // The program and texture are bound once per frame; after that each quad costs one
            // setPosition and one draw on the shared sprite.
            glUseProgram(Quenda::megashader->program);
            glBindTexture(GL_TEXTURE_2D, texture.name);
            for (int i = 0; i < count; ++i) {
                // i & 255 names the same cell as the SFML rectangles below, (i % 16, (i / 16) %
                // 16), so all three methods draw identical quads.
                sprite.setCurrentInstance(i & 255);
                sprite.setPosition(positions[i].x, positions[i].y);
                sprite.draw();
            }
        };
        sfSprites.clear();
        for (int i = 0; i < count; ++i) {
            sf::Sprite s(sfTexture, sf::IntRect((i % 16) * 10, ((i / 16) % 16) * 10, 10, 10));
            s.setPosition(positions[i]);
            sfSprites.push_back(s);
        }
        auto sfmlSprites = [&]() {
            window.clear();
            for (const auto& s : sfSprites) window.draw(s);
        };
        sf::VertexArray quads(sf::Quads, static_cast<std::size_t>(count) * 4);
        for (int i = 0; i < count; ++i) {
            float x = positions[i].x, y = positions[i].y;
            float u = static_cast<float>((i % 16) * 10), v = static_cast<float>(((i / 16) % 16) * 10);
            // sf::Vertex texture coordinates are given in pixels, so the cell's pixel corners are
            // used directly.
            quads[i * 4 + 0] = sf::Vertex({x, y}, {u, v});
            quads[i * 4 + 1] = sf::Vertex({x + 10, y}, {u + 10, v});
            quads[i * 4 + 2] = sf::Vertex({x + 10, y + 10}, {u + 10, v + 10});
            quads[i * 4 + 3] = sf::Vertex({x, y + 10}, {u, v + 10});
        }
        auto sfmlArray = [&]() {
            window.clear();
            window.draw(quads, sf::RenderStates(&sfTexture));
        };

        window.setActive(true);
        Result a = measure(window, frames, ours);
        // Our pipeline changed GL state without SFML knowing; unbinding the vertex array and
        // program and calling resetGLStates lets SFML draw from a known state.
        Quenda::bindVertexArray(0);
        glUseProgram(0);
        window.resetGLStates();
        Result b = measure(window, frames, sfmlSprites);
        Result c = measure(window, frames, sfmlArray);
        auto row = [&](const char* name, Result r) {
            // The ratio compares each total against sf::VertexArray's total, so the last row
            // always reads 1.00.
            std::printf("%-16s %7d %10.3f %12.3f %10.2f\n", name, count, r.cpuMs, r.totalMs, r.totalMs / c.totalMs);
        };
        row("ours (sprites)", a);
        row("sf::Sprite", b);
        row("sf::VertexArray", c);
    }
    return 0;
}
