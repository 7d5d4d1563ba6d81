// The object type table: every id from 1 to 94 names exactly one class, except 35, which names
// none, and the pair 19/21, which both name obj_L.
#include "ObjectTypeTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// Checks every id from firstId to lastId, and ids just outside the range, 0x1233 and noType, which
// must all be unnamed.
TEST(ObjectTypeTable, EveryIdFrom1To94NamesAClassExcept35) {
    for (unsigned id = ObjectTypes::firstId; id <= ObjectTypes::lastId; ++id)
        EXPECT_EQ(ObjectTypes::isNamed(id), id != 35) << "id " << id;
    EXPECT_FALSE(ObjectTypes::isNamed(0));
    EXPECT_FALSE(ObjectTypes::isNamed(95));
    EXPECT_FALSE(ObjectTypes::isNamed(0x1233));
    EXPECT_FALSE(ObjectTypes::isNamed(ObjectTypes::noType));
}

TEST(ObjectTypeTable, NamesAreUniqueExceptTheObjLPair) {
    std::map<std::string_view, std::set<unsigned>> idsOf;
    // Walks every index of names, 0 and unnamed slots included, and relies on isNamed to skip the
    // empty ones before it groups ids by name.
    for (unsigned id = 0; id < ObjectTypes::names.size(); ++id)
        if (ObjectTypes::isNamed(id)) idsOf[ObjectTypes::nameOf(id)].insert(id);
    // Two ids with the same name count as one map key.
    EXPECT_EQ(idsOf.size(), 92u); // 94 ids, less 35, less the second obj_L
    for (const auto& [name, ids] : idsOf) {
        if (name == "obj_L")
            EXPECT_EQ(ids, (std::set<unsigned>{19, 21}));
        else
            EXPECT_EQ(ids.size(), 1u) << name;
    }
}

TEST(ObjectTypeTable, NameLookupGivesBackTheIdExceptTheSecondObjL) {
    for (unsigned id = ObjectTypes::firstId; id <= ObjectTypes::lastId; ++id) {
        if (!ObjectTypes::isNamed(id)) continue;
        // idOf gives the lower id for the shared name obj_L, so id 21 maps back to 19.
        EXPECT_EQ(ObjectTypes::idOf(ObjectTypes::nameOf(id)), id == 21 ? 19 : id) << "id " << id;
    }
}

// Each pinned row must hold in both directions: id to name and name back to id.
TEST(ObjectTypeTable, RowsThatRoomsAndTheFactoryRelyOn) {
    struct Row {
        unsigned id;
        std::string_view name;
    };
    const Row rows[] = {{1, "obj_mine"},
                        {16, "obj_PIZZAA"},
                        {31, "obj_glitchwarp"},
                        {36, "obj_magicropelength"},
                        {43, "obj_ferry"},
                        {50, "obj_player1"},
                        {54, "obj_player5"},
                        {55, "obj_computer"},
                        {58, "obj_telephone"},
                        {65, "obj_door"},
                        {66, "obj_housedoor"},
                        {68, "obj_dimensiondoor"},
                        {81, "obj_finalsciencespeech"},
                        {93, "obj_uploadSelf"},
                        {94, "obj_player"}};
    for (const Row& row : rows) {
        EXPECT_EQ(ObjectTypes::nameOf(row.id), row.name);
        EXPECT_EQ(ObjectTypes::idOf(row.name), row.id);
    }
}

// Matching is exact and case-sensitive; the empty name, a different case and a trailing space all
// give an empty optional.
TEST(ObjectTypeTable, UnknownNamesHaveNoId) {
    for (std::string_view name : {"", "obj_nothing", "OBJ_MINE", "obj_mine ", "obj_instantrope"})
        EXPECT_FALSE(ObjectTypes::idOf(name).has_value()) << "'" << name << "'";
}

} // namespace
