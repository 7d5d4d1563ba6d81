// The room scene: loads a room file, owns the tile grid and every entity of the room, runs the
// three update passes, draws tiles and entities by depth, and answers tile queries.
#pragma once

#include "QuendaFramework/Program.h"
#include "game/Entity.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum : uint16_t {
    TILE_NONE = 0x1234,
    TILE_ESCALATOR = 0x123E,
    TILE_GHOST = 0x1250,
    TILE_LIQUID = 0x7FFD,
    TILE_SOLID = 0x7FFE,
};

class scVelmosRoom : public Quenda::Scene {
  public:
    static constexpr int kColumns = 96, kRows = 144;
    static constexpr int kMinTx = -32, kMinTy = -48;

    scVelmosRoom();
    ~scVelmosRoom() override;
    void begin() override;
    void update() override;
    void draw() override;

    // Room file reading (also used by tests on their own files). `make` turns an object
    // record's type id into an entity, or null to skip the record; the game uses the factory.
    using ObjectFactory = std::unique_ptr<Entity> (*)(uint16_t typeId);
    void loadRecords(const std::string& name, ObjectFactory make = createObject);

    void setTile(int tx, int ty, uint16_t code);
    uint16_t tileAt(int tx, int ty) const;
    const Rect* tileCollision(Entity* self, float x1, float y1, float x2, float y2, uint16_t code);

    Entity* addEntity(float x, float y, std::unique_ptr<Entity> entity);
    void destroyEntity(Entity* entity);
    Entity* instanceNearest(float x, float y, uint16_t typeId);
    bool has(uint16_t typeId) const { return typeCount[typeId] > 0; }
    void deactivateAllExcept(Entity* keep);
    void deactivateType(uint16_t typeId);
    void reactivateAll();
    void reactivateType(uint16_t typeId);

    int32_t roomIndex = -1;
    std::vector<uint16_t> tiles;
    std::vector<Entity*> inactive;
    std::vector<Entity*> destroyed;
    std::vector<int32_t> typeCount;
    int32_t shakeFrames = 0, shakeMagnitude = 0;
    uint8_t hasWaterfall = 0;
    std::array<uint8_t, 32 * 48> overlayCells{};
    std::vector<Entity*> entities; // active, highest depth first

  private:
    void insertByDepth(Entity* e);
    void drawTile(int tx, int ty, uint16_t code);
    std::vector<std::unique_ptr<Entity>> owned; // every entity ever added, freed with the room
    Rect sharedRect;
};

bool isSolidTile(uint16_t code);

// Room-wide globals.
struct RoomGlobals {
    int32_t cameraX = 0, cameraY = 0;
    std::size_t peakEntityCount = 0;
    uint32_t animTick[11] = {}; // animTick[1] .. animTick[10]
};
extern RoomGlobals roomGlobals;
extern scVelmosRoom* currentRoomScene;

// Reads the records of room file "ROOMS/<name>.velmosroom" up to its end code, handing each
// (code, x, y) on; false (with the console line) when the file cannot be opened.
bool readRoomRecords(const std::string& name, const std::function<void(uint16_t, int16_t, int16_t)>& record);
