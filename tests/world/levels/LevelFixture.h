#pragma once
// A fresh game state with the prop catalogue's types, tags, dynamic flags and
// placement limits, marker templates, an engine block and a temporary
// documents folder. Templates carry their type in their z, radius and outline,
// so a test can see that a placed element was made from the right one.

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/TempDataRoots.h"
#include "sys/PropertyList.h"
#include "sys/PropertyListXml.h"
#include "world/LevelFile.h"

#include <gtest/gtest.h>

#include <string>

namespace levels
{

struct CatalogueRow
{
    int32_t type;
    int32_t tag;
    int32_t maxCount;
};

// Registration order, tags and limits of the game's catalogue.
inline constexpr CatalogueRow kCatalogue[] = {
    {2, 2, 0},   {1, 2, 0},    {3, 2, 0},   {26, 2, 0},   {4, 2, 0},   {24, 2, 0},   {5, 2, 0},
    {23, 2, 0},  {6, 2, 0},    {12, 2, 0},  {14, 2, 0},   {27, 11, 0}, {20, 10, 0},  {21, 10, 0},
    {22, 10, 0}, {53, 10, 0},  {54, 10, 0}, {55, 10, 0},  {40, 2, 0},  {41, 2, 0},   {42, 2, 0},
    {43, 2, 0},  {44, 2, 0},   {45, 2, 0},  {46, 2, 0},   {47, 2, 0},  {48, 2, 0},   {49, 2, 0},
    {9, 2, 0},   {50, 2, 0},   {51, 2, 0},  {29, 2, 0},   {10, 3, 0},  {28, 12, 0},  {56, 13, 0},
    {57, 14, 0}, {30, 10, 10}, {32, 10, 1}, {11, 6, 25},  {58, 6, 25}, {15, 7, 0},   {17, 9, 0},
    {16, 8, 0},  {25, 11, 0},  {52, 11, 0}, {31, 10, 10}, {59, 16, 0}, {60, 10, 10}, {61, 10, 3},
};

inline bool isDynamicType(int32_t t)
{
    for (int32_t d : {20, 21, 22, 28, 30, 31, 32, 53, 54, 55, 56, 57, 60, 61})
        if (d == t)
            return true;
    return false;
}

// The template of a type: z = -1000 - type, radius = type, two outline
// segments in the model frame.
inline void fillTemplate(myElement& e, int32_t type, const std::string& name)
{
    e.type = type;
    e.name = name;
    e.translation = {0.0f, 0.0f, -1000.0f - float(type)};
    e.bs_radius = float(type);
    e.bs_center = {1.0f, 2.0f, 3.0f};
    e.tri_count = 12 + type;
    e.material_id = type % 3;
    e.dynamic = isDynamicType(type);
    e.initEdge(8);
    e.setEdge(0, 0.1f * type, 0.2f, 0.3f, 0.4f);
    e.setEdge(1, 0.5f, 0.6f, 0.7f, 0.8f);
    e.edge_count = 2;
}

class LevelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameData::resetForTests();
        g = &GameData::instance();
        engine = &EngineContext::create();
        engine->documentsPath.assign(roots.documents().c_str());
        g->le_start = new myElement;
        fillTemplate(*g->le_start, 7, "le_start");
        g->le_finish = new myElement;
        fillTemplate(*g->le_finish, 8, "le_finish");
        for (const CatalogueRow& row : kCatalogue)
        {
            le_object& o = g->le_objects[g->le_objects_count++];
            o.uid = row.type;
            o.user_data = row.tag;
            o.max_count = row.maxCount;
            fillTemplate(o.element, row.type, "le_object_" + std::to_string(row.type));
        }
        g->actual_luid = 1;
        g->save_slots[0] = save_slot_info::empty();
        g->save_slots[0].used = true;
        g->save_slots[0].save_file_id = 3;
        g->save_slots_count = 1;
        g->actual_les = 0;
    }
    void TearDown() override
    {
        EngineContext::destroy();
        g->clearElements();
        GameData::resetForTests();
    }

    // A placed element as the editor adds it.
    int32_t place(int32_t type, float x, float y, float angle = 0.0f, int32_t texture = 0,
                  bool mirrored = false)
    {
        auto* e = new myElement;
        fillTemplate(*e, type, "le_placed");
        e->translation = {x, y, -5.0f};
        e->angle = angle;
        e->texture_id = texture;
        e->mirrored = mirrored;
        return g->addElement(e);
    }

    // Writes a dictionary as a level file in the documents folder.
    std::string writeLevel(const sys::PlistValue& level, const std::string& name = "level.dat")
    {
        const std::string path = roots.documents() + name;
        EXPECT_TRUE(sys::writePropertyListFile(path, level));
        return path;
    }

    // Reads a dictionary through a file, as the game reads levels.
    int32_t load(const sys::PlistValue& level) { return loadLevelFile(*g, *engine, writeLevel(level)); }

    support::TempDataRoots roots;
    GameData* g = nullptr;
    EngineContext* engine = nullptr;
};

} // namespace levels
