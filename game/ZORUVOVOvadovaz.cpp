// The game program's begin, update and draw.
#include "redav/REDAVDesktop.h"
#include "game/ZORUVOVOvadovaz.h"

#include "QuendaFramework/Exit.h"
#include "QuendaFramework/GL.h"
#include "QuendaFramework/InputMethod.h"
#include "QuendaFramework/Renderer.h"
#include "QuendaFramework/Shader.h"
#include "QuendaFramework/SoundBank.h"
#include "QuendaFramework/platform/Platform.h"
#include "game/Atlas.h"
#include "game/Buttons.h"
#include "game/scVelmosRoom.h"
#include "game/WorldStep.h"
#include "game/Random.h"
#include "game/RoomNames.h"
#include "game/WorldState.h"
#include "redav/REDAVLoading.h"

#include <cstdio>
#include <cstdlib>
#include <string>

ProgramState programState;
ZORUVOVOvadovaz* gameProgram = nullptr;

// Sets gameProgram before anything else so that room_goto and the room scene can reach the
// renderer and scenes. The random state is seeded from the clock and falls back to std::rand()
// when the clock reads zero, because the room's draw code treats a zero state as "no randomness"
// and shows fixed frames.
void ZORUVOVOvadovaz::begin() {
    using namespace Quenda;
    buttons.reset();
    gameProgram = this;
    long long t = platform::secondsNow();
    std::printf("Randomizer seeded with value: %i\n", static_cast<int>(t));
    randomState = t != 0 ? static_cast<uint32_t>(t) : static_cast<uint32_t>(std::rand());
    std::srand(static_cast<unsigned>(platform::secondsNow()));
    buttons.addKey(37);
    buttons.addKey(39);
    buttons.addKey(75);
    buttons.addKey(65);
    buttons.addKey(38);
    buttons.addKey(40);
    buttons.addKey(27);
    // The keys are registered with the buttons before the base program begins.
    Program::begin();

    megashader = buildGameShader("GRAPHICS/Shader.vsh", "GRAPHICS/Shader.fsh", "megashader is null");
    mainShader = megashader->program;
    circleShader = buildGameShader("GRAPHICS/CircleShader.vsh", "GRAPHICS/CircleShader.fsh", "circleShader is null");

    inputs = std::make_unique<InputManager>(this);
    inputs->keyboard->initialize();
    inputs->gamepad->initialize();
    inputs->mouse->initialize();
    inputs->touch->initialize();
    inputs->accelerometer->initialize();

    // Pipeline 2 is chosen only when GL is 2.0 or newer, and draw switches shader programs only in
    // that case.
    renderer = std::make_unique<Renderer>(this, glVersionNumber() >= 2.0 ? 2 : 1);
    renderer->setViewport(0, 0, 320, 480, 320, 480);
    setFrameRate(30);
    renderer->setTitle("REDAV Simulator v2");
    renderer->setDisplaySize(320, 480);
    renderer->centerWindow();

    buildAtlas(renderer.get());
    roomNames.fill();
    // The order matters. Program state is cleared, then the world is reset, and the room index
    // stays -1 until the first room's begin sets it.
    programState = ProgramState{};
    worldReset();
    programState.currentRoomIndex = -1;
    programState.lastCounter = platform::performanceCounter();

    // The desktop shows the world and room mode is on, so update runs the world steps; the first
    // scene is the loading screen, not a room.
    resetDesktop();
    desktop().init();
    desktop().worldShown = 1;
    programState.roomMode = 1;
    std::printf("HAY!\n");
    setNextScene(std::make_unique<REDAVLoading>());
}

// The world step runs before the scene update and the music step after it, so room change requests
// made during entity steps take effect in the same frame.
void ZORUVOVOvadovaz::update() {
    using namespace Quenda;
    buttons.poll();
    programState.lastKeyTyped = inputs->keyboard->lastKeyCode;
    programState.lastTypedText = inputs->keyboard->lastText;
    int64_t now = platform::performanceCounter();
    double frameTime = static_cast<double>(now - programState.lastCounter) / platform::performanceFrequency();
    programState.lastCounter = now;
    if (scene) {
        // A zero or negative frame time becomes 1.0 so the frame rate in the title never divides
        // by zero; at 1/30 s the title shows 30.
        if (frameTime <= 0) frameTime = 1.0;
        char title[256];
        std::snprintf(title, sizeof title, "%s %i %i\n", roomName(programState.currentRoomIndex).c_str(), 0,
                      static_cast<int>(1.0 / frameTime));
        renderer->setTitle(title);
    }
    if (desktop().worldShown) {
        if (programState.roomMode) worldStep();
        updateScene();
        if (programState.roomMode) worldMusicStep();
    }
}

void ZORUVOVOvadovaz::draw() {
    using namespace Quenda;
    // The megashader is bound for the desktop; after the room scene the circle shader and the
    // atlas texture are bound.
    if (renderer->pipeline == 2) glUseProgram(megashader->program);
    glClearColor(0, 0, 0, 1);
    viewOffsetX = roomGlobals.cameraX;
    viewOffsetY = roomGlobals.cameraY;
    glBindTexture(GL_TEXTURE_2D, atlas.texture.name);
    desktop().draw();
    if (desktop().worldShown) {
        renderer->setViewport(0, 0, 320, 480, 320, 480);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer->setViewport(0, 0, 320, 480, 320, 480);
        if (scene) scene->draw();
        if (renderer->pipeline == 2) glUseProgram(circleShader->program);
        glBindTexture(GL_TEXTURE_2D, atlas.texture.name);
    }
}

// The swap is deferred through setNextScene; the new room's begin is what updates
// currentRoomIndex.
void room_goto(int index) {
    if (index == -1) Quenda::exitProcess(42);
    std::printf("room_goto(%s)", roomName(index).c_str());
    auto room = std::make_unique<scVelmosRoom>();
    room->roomIndex = index;
    if (gameProgram) gameProgram->setNextScene(std::move(room));
}

// This builds a fresh scene for the same index, so a restart before any room has begun passes -1
// and ends the process.
void room_restart() { room_goto(programState.currentRoomIndex); }
