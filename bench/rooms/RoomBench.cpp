// Room benchmarks on real OpenGL: the load time of every shipped room file (against reading
// the same file's bytes), and one update + draw of a busy room: the first shipped room filled
// with moving, animated, sprite-drawing entities (against the same room with its tiles only).
#include "QuendaFramework/Buffer.h"
#include "QuendaFramework/GL.h"
#include "QuendaFramework/Renderer.h"
#include "QuendaFramework/Shader.h"
#include "QuendaFramework/WindowsRoot.h"
#include "bench/Quiet.h"
#include "game/Atlas.h"
#include "game/Entity.h"
#include "game/WorldState.h"
#include "game/scVelmosRoom.h"
#include "redav/REDAVDesktop.h"

#include <SFML/Window.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A busy room's entity: moves every frame, bounces off the screen's edges, animates its
// sprite and draws it, as the game's objects do.
struct Mover : Entity {
    float dx, dy;
    Mover(float dx, float dy, Quenda::Sprite* s) : dx(dx), dy(dy) {
        sprite = s;
        imageSpeed = 0.25f;
    }
    void step() override {
        x += dx;
        y += dy;
        if (x < 0 || x > 310) dx = -dx;
        if (y < 0 || y > 470) dy = -dy;
    }
    void draw() override { drawSprite(sprite, static_cast<int>(imageIndex), x, y); }
};

struct Frame {
    double updateMs = 0, drawCpuMs = 0, drawTotalMs = 0;
};

} // namespace

int main() {
    std::filesystem::current_path(GAME_DIR);
    sf::Window window(sf::VideoMode(320, 480, 32), "bench", sf::Style::Close,
                      sf::ContextSettings(0, 0, 0, 1, 1));
    window.setActive(true);
    glewExperimental = GL_TRUE;
    glewInit();
    Quenda::setFixedGLState();
    std::printf("OpenGL: %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    Quenda::Renderer renderer(nullptr, 2);
    quietly([&] {
        Quenda::megashader =
            Quenda::buildGameShader("GRAPHICS/Shader.vsh", "GRAPHICS/Shader.fsh", "megashader is null");
        renderer.setDisplaySize(320, 480);
        renderer.setViewport(0, 0, 320, 480, 320, 480);
        buildAtlas(&renderer);
    });

    // ---- room load ----------------------------------------------------------------------------
    std::vector<std::string> rooms;
    for (const auto& entry : std::filesystem::directory_iterator("ROOMS"))
        if (entry.path().extension() == ".velmosroom") rooms.push_back(entry.path().stem().string());
    std::sort(rooms.begin(), rooms.end());
    if (rooms.empty()) {
        std::printf("no room files under %s/ROOMS\n", GAME_DIR);
        return 1;
    }
    const int loads = 300;
    std::printf(
        "\nroom load, mean of %d: an empty scene made and the file's records applied; baselines: the\n"
        "empty scene alone, and reading the file's bytes (ratio: load against reading)\n",
        loads);
    // An empty scene alone (its tile grid and per-type counts) for comparison.
    const auto t0 = Clock::now();
    for (int i = 0; i < loads; ++i)
        scVelmosRoom room;
    const double sceneUs = msSince(t0) * 1000.0 / loads;
    std::printf("%-24s %8s %8s %10s %10s %10s %8s\n", "room", "bytes", "records", "load us", "scene us",
                "read us", "ratio");
    for (const std::string& name : rooms) {
        const std::string file = "ROOMS/" + name + ".velmosroom";
        double readUs = 0, loadUs = 0;
        std::size_t bytes = 0;
        quietly([&] {
            auto t0 = Clock::now();
            for (int i = 0; i < loads; ++i) {
                Quenda::Buffer b;
                b.readfromfile(file);
                bytes = b.size;
            }
            readUs = msSince(t0) * 1000.0 / loads;
            t0 = Clock::now();
            for (int i = 0; i < loads; ++i) {
                scVelmosRoom room;
                room.loadRecords(name);
            }
            loadUs = msSince(t0) * 1000.0 / loads;
        });
        std::printf("%-24s %8zu %8zu %10.1f %10.1f %10.1f %8.1f\n", name.c_str(), bytes, bytes / 6, loadUs,
                    sceneUs, readUs, loadUs / readUs);
    }

    // ---- busy room: one update + draw -------------------------------------------------------------
    desktop().worldShown = 1; // the room's step pass runs only while the world is shown
    // Each mover counts under the type whose sprite it shows (types that change how the room
    // draws, such as the terminal, are left out).
    Quenda::Sprite* sprites[] = {atlasSprite(SpriteTable::SpriteId::Player),
                                 atlasSprite(SpriteTable::SpriteId::Mine),
                                 atlasSprite(SpriteTable::SpriteId::Ghost)};
    const uint16_t types[] = {objectTypeId("obj_player"), objectTypeId("obj_mine"),
                              objectTypeId("obj_ghost")};
    const int warmup = 10, frames = 60;
    auto measure = [&](int count) {
        scVelmosRoom room;
        currentRoomScene = &room;
        quietly([&] { room.loadRecords(rooms.front()); });
        std::mt19937 rng(3);
        for (int i = 0; i < count; ++i) {
            float dx = static_cast<float>(static_cast<int>(rng() % 5) - 2),
                  dy = static_cast<float>(rng() % 3) - 1;
            auto e = std::make_unique<Mover>(dx, dy, sprites[i % 3]);
            e->depth = static_cast<int32_t>(rng() % 3) - 1;
            e->typeId = types[i % 3];
            room.addEntity(static_cast<float>(rng() % 310), static_cast<float>(rng() % 470), std::move(e));
        }
        std::vector<Frame> runs;
        for (int f = 0; f < warmup + frames; ++f) {
            auto t0 = Clock::now();
            room.update();
            double update = msSince(t0);
            t0 = Clock::now();
            glUseProgram(Quenda::megashader->program);
            glBindTexture(GL_TEXTURE_2D, atlas.texture.name);
            renderer.setViewport(0, 0, 320, 480, 320, 480);
            room.draw();
            double cpu = msSince(t0);
            glFinish();
            double total = msSince(t0);
            if (f >= warmup) runs.push_back(Frame{update, cpu, total});
        }
        window.display();
        currentRoomScene = nullptr;
        // The median frame by total time: other processes on the machine make the mean jumpy.
        std::sort(runs.begin(), runs.end(), [](const Frame& a, const Frame& b) {
            return a.updateMs + a.drawTotalMs < b.updateMs + b.drawTotalMs;
        });
        return runs[runs.size() / 2];
    };
    std::printf(
        "\nbusy room \"%s\": one update + draw, median of %d frames (ratio: frame against tiles only)\n",
        rooms.front().c_str(), frames);
    std::printf("%-9s %10s %10s %12s %12s %8s %12s\n", "entities", "update ms", "draw ms", "+finish ms",
                "frame ms", "ratio", "us/entity");
    measure(0); // the first frames of the process compile the GL state: not counted
    const Frame base = measure(0);
    const double baseFrame = base.updateMs + base.drawTotalMs;
    for (int count : {0, 500, 2000, 8000}) {
        const Frame r = count == 0 ? base : measure(count);
        const double frame = r.updateMs + r.drawTotalMs;
        std::printf("%-9d %10.3f %10.3f %12.3f %12.3f %8.2f %12s\n", count, r.updateMs, r.drawCpuMs,
                    r.drawTotalMs, frame, frame / baseFrame,
                    count ? std::to_string((frame - baseFrame) * 1000.0 / count).substr(0, 6).c_str() : "-");
    }
    std::printf("a frame at 30 fps has 33.3 ms\n");
    return 0;
}
