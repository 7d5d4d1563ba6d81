// The object factory's table: type id → maker of its class. Each object family adds its rows
// in ObjectRegistry.cpp; ids with no class yet have no maker and create nothing.
#pragma once

#include "game/Entity.h"
#include "game/ObjectTypeTable.h"

#include <array>
#include <memory>

using ObjectMaker = std::unique_ptr<Entity> (*)();
extern const std::array<ObjectMaker, ObjectTypes::lastId + 1> objectMakers;

template <class T> std::unique_ptr<Entity> makeObject() { return std::make_unique<T>(); }
