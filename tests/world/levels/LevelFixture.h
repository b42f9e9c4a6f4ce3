#pragma once
// A fresh game state with the game's prop catalogue (templates of our own in
// place of the models), marker templates, an engine block and a temporary
// documents folder. Templates carry their type in their z, radius and outline,
// so a test can see that a placed element was made from the right one.

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/TempDataRoots.h"
#include "sys/PropertyList.h"
#include "sys/PropertyListXml.h"
#include "world/LevelFile.h"
#include "world/PropCatalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace levels
{

// The template of a type before the catalogue's adjustments: z = -1000 -
// type, radius = type, two outline segments in the model frame.
inline void fillTemplate(myElement& e, int32_t type, const std::string& name)
{
    e.type = type;
    e.name = name;
    e.translation = {0.0f, 0.0f, -1000.0f - float(type)};
    e.bs_radius = float(type);
    e.bs_center = {1.0f, 2.0f, 3.0f};
    e.tri_count = 12 + type;
    e.material_id = type % 3;
    e.initEdge(8);
    e.setEdge(0, 0.1f * type, 0.2f, 0.3f, 0.4f);
    e.setEdge(1, 0.5f, 0.6f, 0.7f, 0.8f);
    e.edge_count = 2;
}

// Element group i of a level's dictionary, under the keys i_type, i_x, i_y,
// i_a, i_t and i_m.
inline void addGroup(sys::PlistValue& d, int i, int type, double x, double y, double a = 0, int t = 0,
                     int m = 0)
{
    const std::string p = std::to_string(i) + "_";
    d.set(p + "type", sys::PlistValue::integer(type));
    d.set(p + "x", sys::PlistValue::real(x));
    d.set(p + "y", sys::PlistValue::real(y));
    d.set(p + "a", sys::PlistValue::real(a));
    d.set(p + "t", sys::PlistValue::integer(t));
    d.set(p + "m", sys::PlistValue::integer(m));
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
        for (const PropCatalogueRow& row : propCatalogueRows())
        {
            PropModelLoaders loaders;
            loaders.loadPodToElement = [&row](const std::string&)
            {
                myElement e;
                fillTemplate(e, row.type, "le_object_" + std::to_string(row.type));
                return e;
            };
            addLeObject(*g, loaders, row.type, row.visible, row.model, row.name, row.tag,
                        row.canChangeTexture, row.maxCount);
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
