#pragma once
// Level elements and the tables of removed elements and coins.

#include <cstdint>
#include <string>
#include <vector>

class b2Body;
struct SPODMesh; // the POD scene reader's mesh record

struct Vec3f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One placed prop, marker, coin, checkpoint or scenery mesh of a level.
struct myElement
{
    int32_t uid = 0;  // unique within the level, given by addElement
    int32_t type = 0; // ElementType, the key of the prop catalogue
    // The mesh record of the scene model it was made from. A copy of the record
    // would still point into the scene's vertex data, so the element points to
    // the scene's own record: it is valid exactly as long as that scene is.
    const SPODMesh* mesh = nullptr;
    Vec3f bs_center;
    float bs_radius = 0.0f; // render units
    Vec3f translation;      // render units
    int32_t material_id = 0;
    std::string name;
    int32_t tri_count = 0;
    bool can_change_texture = false;
    int32_t texture_id = 0;
    // Outline: four floats per segment (x1, y1, x2, y2), relative to the element.
    std::vector<float> edge;
    int32_t edge_count = 0;
    float angle = 0.0f; // degrees
    bool mirrored = false;
    int32_t user_data = 0; // FixtureTag of its fixtures
    uint32_t vbo_index = 0;
    uint32_t ibo_index = 0;
    b2Body* bBody = nullptr; // not owned
    bool dynamic = false;
    bool exploded = false;
    bool visible = false;
    bool removed = false;
    bool to_remove = false;
    float remove_timer = 0.0f; // seconds

    // A fresh outline of n floats, replacing (and freeing) any earlier one.
    void initEdge(int32_t n);
    void setEdge(int32_t i, float x1, float y1, float x2, float y2);
    void setEdge(int32_t i, float value);
    float getEdge(int32_t i) const;

    Vec3f getTranslation() const { return translation; }
    void setTranslation(Vec3f v) { translation = v; }
    Vec3f getBsCenter() const { return bs_center; }
    void setBsCenter(Vec3f v) { bs_center = v; }
};

// The element table of the loaded level with its out-of-play bookkeeping.
// Slots hold null or an element the table owns; the first propCount are in use.
// Adding, removing and clearing elements also keep the catalogue's counts and
// the engine block's shadow casters, so those are GameData's (GameData.h).
struct ElementTables
{
    static constexpr int32_t kElementCapacity = 4000;
    static constexpr int32_t kRemovedElementCapacity = 3000;
    static constexpr int32_t kRemovedCoinCapacity = 2000;
    static constexpr int32_t kSwayOffsetCount = 500;

    myElement* elements[kElementCapacity] = {};
    int32_t propCount = 0;
    // Snapshot copies, owned by the snapshot (the level editing state fills it).
    myElement* elements_saved[kElementCapacity] = {};
    int32_t propCountSaved = 0;
    int32_t removed_elements[kRemovedElementCapacity] = {};
    int32_t removed_elements_count = 0;
    int32_t removed_coins[kRemovedCoinCapacity] = {};
    int32_t removed_coins_count = 0;
    int32_t removed_coins_queue[kRemovedCoinCapacity] = {};
    int32_t removed_coins_queue_count = 0;
    float sway_offset[kSwayOffsetCount] = {};

    ElementTables() = default;
    ElementTables(const ElementTables&) = delete;
    ElementTables& operator=(const ElementTables&) = delete;
    ~ElementTables();

    myElement* getElement(int32_t index) const;
    myElement* getElementById(int32_t uid) const;
    // The index of the element with the uid; -1 when none has it.
    int32_t indexOfUid(int32_t uid) const;
    // Stores the element at index, taking it over without freeing what the
    // slot held before.
    void setElement(int32_t index, myElement* element);
    void markElementRemovedById(int32_t uid);
    bool setElementRemovedTimerById(int32_t uid, float seconds);
    void updateElementsRemoveTimer();
    // Records the uid as out of play; a full table refuses it.
    void appendRemovedElement(int32_t uid);
    void addRemovedCoindId(int32_t uid);
    void addRemovedCoindIdToQueue(int32_t uid);
    // Indices wrap onto the 500 entries, so every element index has a phase.
    float getSwayOffset(int32_t index) const;
    void setSwayOffset(int32_t index, float value);
};
