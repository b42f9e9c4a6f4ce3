#pragma once
// Checkpoints of the loaded level and the split-time queue.

#include <cstdint>

#include "state/GameDataTypes.h"

// One checkpoint of the level, copied by value.
struct checkpoint
{
    point position;                  // world units
    float angle = 0.0f;              // degrees, as the element's
    bool checked = false;            // passed in the current run
    int32_t prop_id = 0;             // uid of the checkpoint's element
    int32_t anim_frame = 0;          // 0 to 14 after passing
    point end_point;                 // lower end of the gate
    float end_point_distance = 0.0f; // where the gate was cut, as a fraction of its length
    // The gate also reaches up from the post, so a bike flying over the post
    // passes it as well; cut at the first outline above. No upper reach while
    // the distance is 0 (a record whose gates were never worked out).
    point top_point;
    float top_point_distance = 0.0f;
    int32_t type = 0;
};

// The checkpoint table and its split-time rows. What depends on the checkpoint
// mode, the loaded level or the elements is GameData's (GameData.h).
struct CheckpointTables
{
    static constexpr int32_t kCheckpointCapacity = 200;
    static constexpr int32_t kSplitTimeCount = 50;
    static constexpr int32_t kLastAnimFrame = 14;

    checkpoint checkpoints[kCheckpointCapacity] = {};
    int32_t checkpoint_count = 0;
    // Split times of the current run in milliseconds: one row for checkpoint
    // mode 0, one for mode 1; mode 2 has none. A level may hold more
    // checkpoints than a row: indices from 50 on store and read nothing.
    int32_t checkpoint_times_queue[2][kSplitTimeCount] = {};

    // Appends a fresh, unchecked record whose gate is not yet cut. A full
    // table refuses it and returns false.
    bool addCheckpoint(point position, float angle, int32_t prop_id, int32_t type);
    // Removes the first record with the id; later records move down in order.
    void removeCheckpointByPropId(int32_t prop_id);
    checkpoint getCheckpoint(int32_t index) const;
    void setCheckpoint(int32_t index, const checkpoint& record);
    // The first record with the id and its index; index -1 and record 0 when none has it.
    checkpoint getCheckpointByPropUid(int32_t prop_id, int32_t* index) const;
    // Ascending by position x.
    void orderCheckpoints();
    // Once a frame: checked records advance their animation up to frame 14.
    void updateCheckpoints();
    bool isCheckpointCheckedByPropUid(int32_t prop_id) const;
    // 0 when no record has the id.
    int32_t getCheckpointFrameByPropUid(int32_t prop_id) const;

    // The split-time row of a checkpoint mode, or null for mode 2 (and any other).
    int32_t* splitRow(int32_t mode);
    const int32_t* splitRow(int32_t mode) const;
};
