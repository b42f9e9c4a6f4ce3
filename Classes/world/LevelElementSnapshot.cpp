/*
 * Keeps a second, separately owned set of elements beside the live table and copies between the
 * two. Saving and restoring use the same field-by-field copy, so the tables never share an element
 * and one snapshot can be put back many times. Restoring also sets the live count and adds the
 * elements to the catalogue counts.
 */
#include "world/LevelElementSnapshot.h"

#include "state/GameData.h"

#include <algorithm>

namespace
{

// The fields a snapshot keeps, with an outline of its own; the body and the
// visibility start afresh.
myElement* snapshotCopy(const myElement& e)
{
    auto* c = new myElement;
    c->uid = e.uid;
    c->translation = e.translation;
    c->mesh = e.mesh;
    c->material_id = e.material_id;
    c->bs_center = e.bs_center;
    c->bs_radius = e.bs_radius;
    c->tri_count = e.tri_count;
    c->texture_id = e.texture_id;
    c->mirrored = e.mirrored;
    c->name = e.name;
    c->type = e.type;
    c->angle = e.angle;
    c->user_data = e.user_data;
    c->can_change_texture = e.can_change_texture;
    c->vbo_index = e.vbo_index;
    c->ibo_index = e.ibo_index;
    c->dynamic = e.dynamic;
    c->exploded = e.exploded;
    c->removed = e.removed;
    c->to_remove = e.to_remove;
    c->remove_timer = e.remove_timer;
    // Never more segments than the outline holds.
    const int32_t segments = std::clamp(e.edge_count, 0, int32_t(e.edge.size() / 4));
    c->edge_count = segments;
    c->edge.assign(e.edge.begin(), e.edge.begin() + segments * 4);
    return c;
}

// Every entry with a matching uid goes up by one, as the loop doesn't stop at a match; a type
// without an entry changes nothing.
void countInCatalogue(GameData& g, int32_t type)
{
    const int32_t n = std::min(g.le_objects_count, CatalogueTables::kLeObjectCapacity);
    for (int32_t i = 0; i < n; ++i)
        if (g.le_objects[i].uid == type)
            g.le_objects[i].current_count += 1;
}

} // namespace

void saveLevelState(GameData& g)
{
    // Walks the whole capacity, not just propCountSaved, so no pointer of a longer earlier
    // snapshot is left behind or leaked.
    for (int32_t i = 0; i < ElementTables::kElementCapacity; ++i)
    {
        delete g.elements_saved[i];
        g.elements_saved[i] = nullptr;
    }
    const int32_t n = std::clamp(g.propCount, 0, ElementTables::kElementCapacity);
    for (int32_t i = 0; i < n; ++i)
        g.elements_saved[i] = snapshotCopy(*g.elements[i]);
    g.propCountSaved = n;
}

void restoreLevelState(GameData& g)
{
    g.clearElements();
    const int32_t n = std::clamp(g.propCountSaved, 0, ElementTables::kElementCapacity);
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const myElement* saved = g.elements_saved[i];
        // A gap ends the restore, and propCount then covers just the elements placed before it.
        if (!saved)
            break;
        g.setElement(count++, snapshotCopy(*saved));
        countInCatalogue(g, saved->type);
    }
    g.propCount = count;
}
