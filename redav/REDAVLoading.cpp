// The loading scene: one frame of empty screen, then every sound in table order in one step,
// the eight generated images, and the hand-over to the desktop.
#include "redav/REDAVLoading.h"

#include "QuendaFramework/Buffer.h"
#include "QuendaFramework/Renderer.h"
#include "QuendaFramework/SoundBank.h"
#include "game/Atlas.h"
#include "game/Random.h"
#include "game/WorldState.h"
#include "game/ZORUVOVOvadovaz.h"
#include "redav/DesktopDraw.h"
#include "redav/REDAVDesktop.h"
#include "redav/SoundTable.h"

#include "QuendaFramework/GL.h"
#include <cstdio>

// Filled by the loading scene; the rest of the game reads it afterwards.
LoadedAssets loadedAssets;

void loadSoundTable(std::vector<std::string>* log) {
    auto& bank = Quenda::soundBank();
    // A second thread decodes ahead; the loads below still add the entries in table order.
    std::vector<std::string> paths;
    for (const SoundTableEntry& row : soundTable)
        paths.push_back(Quenda::resourcePath("SOUNDS/" + std::string(row.file) + ".ogg"));
    bank.prefetch(paths);
    for (std::size_t i = 0; i < soundTable.size(); ++i) {
        const SoundTableEntry& row = soundTable[i];
        if (i == firstMusicId)
            std::printf(" THE NEXT SOUND ID IS !!!!! %i\n", static_cast<int>(bank.soundCount()));
        // The id is the bank's count before this load. With an empty bank, row i gets id i; if the
        // bank already held 3 sounds, row 0 would get id 3.
        const double id = bank.soundCount();
        const std::string path = "SOUNDS/" + std::string(row.file) + ".ogg";
        // Only the file name goes into the boot log, without the folder.
        if (log) log->push_back(std::string(row.file) + ".ogg");
        if (row.isMusic)
            bank.loadMusic(Quenda::resourcePath(path));
        else
            bank.loadSound(Quenda::resourcePath(path));
        loadedAssets.soundCount += 1;
        bank.setSoundVolume(id, row.volume);
        // The typing blip's frequency is taken from the sound just loaded, under this id.
        if (row.file == "tak") loadedAssets.typingBlipBase = static_cast<float>(bank.soundFrequency(id));
    }
}

void REDAVLoading::begin() {
    std::printf("HOY!\n");
    loadedAssets.soundsLoaded = 0;
    loadedAssets.soundCount = 0;
    frame = 0;
    handedOver = 0;
    loadedAssets.twoA = 2;
    loadedAssets.twoB = 2;
}

void REDAVLoading::update() {
    std::printf("HEY!\n");
    // The hand-over runs on the update after the one that loads everything, and only once.
    if (loadedAssets.soundsLoaded && !handedOver) {
        GameControl.flag = 1;
        desktop().worldShown = 0;
        programState.roomMode = 1;
        handedOver = 1;
    }
    frame += 1;
    // The heavy work runs only on frame 2, so frame 1 draws the empty screen before loading
    // blocks.
    if (frame != 2) return;
    loadSoundTable(&log);
    log.push_back("GENERATING IMAGES");
    Quenda::Renderer* renderer = program ? program->renderer.get() : nullptr;
    for (auto& image : loadedAssets.generatedImages) {
        // Each image is placed at x = randomBelow(100) and y = randomBelow(100) + 400.
        const int x = static_cast<int>(randomBelow(100));
        const int y = static_cast<int>(randomBelow(100)) + 400;
        image = makeSprite(renderer, x, y, 10, 10);
    }
    std::printf("GENERATED");
    log.push_back("VIZUDA");
    loadedAssets.soundsLoaded = 1;
}

void REDAVLoading::draw() {
    // The boot log: white on black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Only the newest 23 lines are kept; at y = 10 * (1 + 2i) the last one, i = 22, sits at y =
    // 450.
    while (log.size() > 23)
        log.erase(log.begin());
    for (std::size_t i = 0; i < log.size(); ++i)
        drawText8(0, static_cast<int>(10 * (1 + 2 * i)), log[i], 0xFFFFFFFF);
}
