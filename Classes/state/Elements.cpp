/*
 * Keeps the loaded level's elements in a dense pointer table and tracks what has gone out of play.
 * An element is looked up by scanning for its uid, and leaves either by real removal, which closes
 * the gap, or by being flagged, which leaves it in its slot. Adding and real removal also adjust
 * the catalogue's per-type counts and the engine block's shadow casters. Once those tables are
 * filled, updateVisibleElements decides per element whether it is near enough to the current point
 * of view to draw. Picked-up coins wait in a queue until they are flushed into the committed
 * table.
 */
#include "state/Elements.h"

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/ShadowCaster.h"

#include "physics/Box2dAdapter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

// ---- myElement --------------------------------------------------------------

void myElement::initEdge(int32_t n)
{
    // n counts floats, not segments, so an outline of 3 segments needs 12. A negative n gives an
    // empty outline; edge_count is left alone.
    edge.assign(static_cast<size_t>(std::max(n, 0)), 0.0f);
}

// Here i is a segment index, while the two-argument overload takes a float index: segment 2 fills
// floats 8 to 11.
void myElement::setEdge(int32_t i, float x1, float y1, float x2, float y2)
{
    setEdge(4 * i, x1);
    setEdge(4 * i + 1, y1);
    setEdge(4 * i + 2, x2);
    setEdge(4 * i + 3, y2);
}

void myElement::setEdge(int32_t i, float value)
{
    assert(i >= 0 && static_cast<size_t>(i) < edge.size());
    edge[static_cast<size_t>(i)] = value;
}

float myElement::getEdge(int32_t i) const
{
    assert(i >= 0 && static_cast<size_t>(i) < edge.size());
    return edge[static_cast<size_t>(i)];
}

// ---- the element table ------------------------------------------------------

namespace
{

constexpr float kFrame = 1.0f / 30.0f;

// Appends unless the table is full; what does not fit is refused.
void appendId(int32_t* table, int32_t& count, int32_t capacity, int32_t uid)
{
    // The negative check keeps a bad count from indexing before the table.
    if (count < 0 || count >= capacity)
        return;
    table[count++] = uid;
}

void changeCatalogueCount(GameData& g, int32_t type, int32_t delta)
{
    // The count is clamped to the array's capacity, so a larger le_objects_count cannot run the
    // loop past the end.
    const int32_t n = std::min(g.le_objects_count, CatalogueTables::kLeObjectCapacity);
    for (int32_t i = 0; i < n; ++i)
    {
        if (g.le_objects[i].uid == type)
            g.le_objects[i].current_count += delta;
    }
}

} // namespace

ElementTables::~ElementTables()
{
    // Walks the whole capacity rather than propCount, since unused slots are null and deleting
    // null does nothing. An element must not sit in both tables, or it would be freed twice.
    for (myElement*& e : elements)
        delete std::exchange(e, nullptr);
    for (myElement*& e : elements_saved)
        delete std::exchange(e, nullptr);
}

int32_t ElementTables::indexOfUid(int32_t uid) const
{
    // Every slot below propCount is dereferenced unchecked, so the used part of the table must
    // have no null gaps.
    for (int32_t i = 0; i < propCount; ++i)
    {
        if (elements[i]->uid == uid)
            return i;
    }
    return -1;
}

void ElementTables::appendRemovedElement(int32_t uid)
{
    appendId(removed_elements, removed_elements_count, kRemovedElementCapacity, uid);
}

void GameData::clearElements()
{
    for (int32_t i = 0; i < propCount; ++i)
        delete std::exchange(elements[i], nullptr);
    propCount = 0;
    removed_elements_count = 0;
    const int32_t n = std::min(le_objects_count, CatalogueTables::kLeObjectCapacity);
    for (int32_t i = 0; i < n; ++i)
        le_objects[i].current_count = 0;
}

myElement* ElementTables::getElement(int32_t index) const
{
    assert(index >= 0 && index < kElementCapacity);
    return elements[index];
}

// Also finds elements already flagged as removed, since those keep their slot. The pointer dies
// with the element when it is removed or the table is cleared.
myElement* ElementTables::getElementById(int32_t uid) const
{
    const int32_t i = indexOfUid(uid);
    return i < 0 ? nullptr : elements[i];
}

int32_t GameData::addElement(myElement* element)
{
    assert(element);
    if (propCount >= kElementCapacity)
        return 0;
    // The new uid is one above both the element count and the largest uid in use: uids 1, 2 and 7
    // give 8, and an empty table gives 1. A real uid is therefore above 0, which leaves 0 free to
    // mean refusal.
    int32_t largest = propCount;
    for (int32_t i = 0; i < propCount; ++i)
        largest = std::max(largest, elements[i]->uid);
    element->uid = largest + 1;
    elements[propCount++] = element;
    if (EngineContext* engine = EngineContext::instance())
        engine->buildShadowCasters = 1;
    changeCatalogueCount(*this, element->type, 1);
    return element->uid;
}

// Neither propCount nor the catalogue counts change here, so the caller must keep them in step.
void ElementTables::setElement(int32_t index, myElement* element)
{
    assert(index >= 0 && index < kElementCapacity);
    elements[index] = element;
}

// Closes the gap by shifting later elements down one slot, so indices above the removed one go
// stale while uids stay valid. An index out of range does nothing.
void GameData::removeElement(int32_t index)
{
    if (index < 0 || index >= propCount)
        return;
    EngineContext* engine = EngineContext::instance();
    // Kept aside because the shift overwrites its slot; it is deleted last, after its type has
    // been read.
    myElement* removed = elements[index];
    changeCatalogueCount(*this, removed->type, -1);

    if (index < propCount - 1)
    {
        OwnedArray<ShadowCaster>* casters = nullptr;
        if (engine && engine->shadowsOn)
        {
            casters = &engine->shadowCasters;
            if (static_cast<uint32_t>(index) < casters->count)
                casters->data[index].reset();
        }
        for (int32_t j = index; j < propCount - 1; ++j)
        {
            elements[j] = elements[j + 1];
            // The geometry moves with its record, so no two records own it.
            if (casters && elements[j]->type >= 1 && static_cast<uint32_t>(j + 1) < casters->count)
                casters->data[j].takeOver(casters->data[j + 1]);
        }
    }
    // After the shift the last two slots hold the same pointer. With 5 elements and index 2
    // removed, slots 3 and 4 move to 2 and 3, and slot 4 is cleared here so that one slot owns
    // each element.
    elements[propCount - 1] = nullptr;
    --propCount;

    if (engine)
        resizeShadowMeshArray(engine->shadowCasters, static_cast<uint32_t>(propCount));
    delete removed;
}

void GameData::removeElementById(int32_t uid)
{
    const int32_t i = indexOfUid(uid);
    if (i < 0)
        return;
    removeElement(i);
    appendRemovedElement(uid);
}

// Unlike removeElementById, this keeps the element in its slot, so indices and catalogue counts do
// not change.
void ElementTables::markElementRemovedById(int32_t uid)
{
    const int32_t i = indexOfUid(uid);
    if (i < 0)
        return;
    elements[i]->visible = false;
    elements[i]->removed = true;
    appendRemovedElement(uid);
}

// The first call arms the timer and later calls can only shorten it. True means a timer was
// already running with no more than seconds left: armed at 2, a call with 1 shortens it and
// returns false, then a call with 3 returns true.
bool ElementTables::setElementRemovedTimerById(int32_t uid, float seconds)
{
    myElement* e = getElementById(uid);
    if (!e)
        return false;
    if (!e->to_remove)
    {
        e->remove_timer = seconds;
        e->to_remove = true;
        return false;
    }
    if (e->remove_timer > seconds)
    {
        e->remove_timer = seconds;
        return false;
    }
    return true;
}

void ElementTables::updateElementsRemoveTimer()
{
    for (int32_t i = 0; i < propCount; ++i)
    {
        myElement* e = elements[i];
        // Only counts down, by one thirtieth of a second per call, and may go below zero; nothing
        // is removed here.
        if (!e->removed && e->to_remove)
            e->remove_timer -= kFrame;
    }
}

void GameData::updateVisibleElements()
{
    EngineContext* engine = EngineContext::instance();
    OwnedArray<uint8_t>* shadowVisible = nullptr;
    if (engine && engine->shadowsOn)
    {
        shadowVisible = &engine->visibleFlags;
        // One flag per element is needed, because the loop below writes data[i] for indices up to
        // propCount.
        if (shadowVisible->count == 0 || shadowVisible->count != static_cast<uint32_t>(propCount))
            resizeByteArray(*shadowVisible, static_cast<uint32_t>(propCount));
    }

    const bool hasBike = mainBody != nullptr;
    float rx = 0.0f;
    float ry = 0.0f;
    if (game_state == GameState::ReplayViewing)
    {
        const replay_position_frame frame = getReplayFrame(game_frame_count);
        rx = frame.bike_body_pos.y;
        ry = -frame.bike_body_pos.x;
    }
    else if (hasBike)
    {
        // After a crash the thrown rider's torso is followed instead of driver_pos.
        if (isCrashed && driverCreated && ragdollBody)
        {
            const b2Vec2 torso = ragdollBody->GetPosition();
            rx = torso.x;
            ry = torso.y;
        }
        else
        {
            rx = static_cast<float>(driver_pos.x);
            ry = static_cast<float>(driver_pos.y);
        }
    }
    else
    {
        rx = static_cast<float>(le_cam_pos.x);
        ry = static_cast<float>(le_cam_pos.y);
    }

    const bool editor = game_state == GameState::LevelEditor || game_state == GameState::EditorMenu ||
                        game_state == GameState::UploadRequest;
    const bool racing = game_state == GameState::Race || game_state == GameState::Paused;
    for (int32_t i = 0; i < propCount; ++i)
    {
        myElement* e = elements[i];
        if (e->removed)
            continue;
        float ex = 0.0f;
        float ey = 0.0f;
        if (e->bBody && hasBike)
        {
            const b2Vec2 p = e->bBody->GetPosition();
            ex = p.x;
            ey = p.y;
        }
        else
        {
            Vec3f t = e->translation;
            if (e->dynamic && racing && e->bBody)
            {
                const b2Vec2 p = e->bBody->GetPosition();
                t.x = -100.0f * p.y;
                t.y = 100.0f * p.x;
            }
            ex = t.x * 0.01f;
            ey = t.y * 0.01f;
        }

        float b = 0.0f;
        float a = 0.0f;
        if (editor)
        {
            b = le_cam_type == 2 ? 20.0f : 10.0f;
            a = le_cam_type == 2 ? 25.0f : 15.0f;
        }
        else if (hasBike)
        {
            // The window is lopsided: elements with a smaller y than the reference are kept up to
            // 22 away, others only up to 4. With ry 10 and radius 1, an element at y -8 has dy 17
            // and passes, while one at y 28 also has dy 17 and fails.
            b = ey < ry ? 22.0f : 4.0f;
            a = ex < rx ? 18.0f : (iPad ? 6.0f : 4.0f);
        }
        else
        {
            b = iPad ? 30.0f : 16.0f;
            a = iPad ? 15.0f : 10.0f;
        }

        // Subtracting the radius measures from the edge of the bounding sphere, so a large element
        // counts before its centre is in range. A radius of 250 render units takes off 2.5.
        const float r = e->bs_radius * 0.01f;
        const float dy = std::fabs(ry - ey) - r;
        const float dx = std::fabs(rx - ex) - r;
        e->visible = dy < b && dx < a;
        // Shadows have their own horizontal reach, so an element outside the drawn window can
        // still be flagged to cast one into it.
        if (shadowVisible)
            shadowVisible->data[i] = dy < b && dx < (ex < rx ? 20.0f : 16.0f);
    }
}

// ---- removed coins ----------------------------------------------------------

void ElementTables::addRemovedCoindId(int32_t uid)
{
    appendId(removed_coins, removed_coins_count, kRemovedCoinCapacity, uid);
}

void ElementTables::addRemovedCoindIdToQueue(int32_t uid)
{
    appendId(removed_coins_queue, removed_coins_queue_count, kRemovedCoinCapacity, uid);
}

// Commits the queued coins. The queued coin and pumpkin counts are zeroed without being added to
// any total, so a caller that needs them must read them first.
void GameData::flushRemovedCoinsQueue()
{
    for (int32_t i = 0; i < removed_coins_queue_count; ++i)
        addRemovedCoindId(removed_coins_queue[i]);
    removed_coins_queue_count = 0;
    race_coins_queued_count = 0;
    race_pumpkins_queued_count = 0;
}

// Flags the committed coins as removed and drops the queue, so coins that were only queued stay in
// play.
void GameData::removeCollectedCoins()
{
    for (int32_t i = 0; i < removed_coins_count; ++i)
        markElementRemovedById(removed_coins[i]);
    removed_coins_queue_count = 0;
    race_coins_queued_count = 0;
    race_pumpkins_queued_count = 0;
}

// ---- sway offsets -----------------------------------------------------------

namespace
{

int32_t swayIndex(int32_t index)
{
    const int32_t n = ElementTables::kSwayOffsetCount;
    // The % operator keeps the sign of a negative index, so n is added before the second one: -3
    // becomes 497, and 1203 becomes 203.
    return ((index % n) + n) % n;
}

} // namespace

float ElementTables::getSwayOffset(int32_t index) const
{
    return sway_offset[swayIndex(index)];
}

void ElementTables::setSwayOffset(int32_t index, float value)
{
    sway_offset[swayIndex(index)] = value;
}
