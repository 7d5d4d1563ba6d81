// The one table from type id to class. A family's classes carry their id as kTypeId and are
// listed here; rows without a class create nothing when a room file names them.
#include "game/ObjectRegistry.h"

#include "redav/Terminal.h"

namespace {
constexpr std::array<ObjectMaker, ObjectTypes::lastId + 1> buildMakers() {
    std::array<ObjectMaker, ObjectTypes::lastId + 1> m{};
    // Object families register here as they arrive: m[obj_x::kTypeId] = &makeObject<obj_x>;
    m[obj_computer::kTypeId] = &makeObject<obj_computer>;
    m[obj_terminal::kTypeId] = &makeObject<obj_terminal>;
    m[obj_DEADTERMINAL::kTypeId] = &makeObject<obj_DEADTERMINAL>;
    return m;
}
} // namespace

const std::array<ObjectMaker, ObjectTypes::lastId + 1> objectMakers = buildMakers();
