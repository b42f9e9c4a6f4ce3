/*
 * Keeps the loaded level's checkpoints, works out the gate line each one spans and holds the split
 * times of the run. A record is appended with an uncut gate, and recalculateCheckpointsEndPoints
 * then cuts it at the nearest element outline below and above the post. Gate points are stored, so
 * that step has to run again after a checkpoint or an outline moves. Split times share their index
 * with the checkpoint table, and player_checkpoints picks their row.
 */
#include "state/Checkpoints.h"

#include <cassert>
#include <cmath>
#include <utility>

#include "state/GameData.h"
#include "state/ScreenServices.h"

namespace
{

// World units, both up and down from the post. It also serves as the starting cut distance, being
// larger than any fraction of a gate.
constexpr double kGateLength = 100.0;
constexpr float kUncutGate = 2147483648.0f; // 2^31: the gate of a new record is not cut yet

// Element types whose outlines never cut a gate: markers, checkpoints,
// coins, signs, jet-packs, dynamic boxes and planks, decoration, collectibles.
bool cutsGates(int32_t type)
{
    static constexpr int32_t kPassThrough[] = {7,  8,  11, 15, 16, 17, 20, 21, 22, 25, 27, 28,
                                               30, 31, 32, 52, 53, 54, 55, 56, 57, 58, 59};
    for (int32_t t : kPassThrough)
        if (t == type)
            return false;
    return true;
}

// Turns the angle back by a quarter so that 0 degrees points down: 0 gives -pi/2 and the direction
// (0, -1), 90 gives 0 and (1, 0).
double gateRadians(double degrees)
{
    return (degrees - 90.0) / 180.0 * M_PI;
}

// A gate hangs from its post down to the ground: along (cos a, sin a), which
// is straight down for an upright checkpoint, so a bike riding under the post
// always crosses it.
struct GateDirection
{
    double x, y;
};
GateDirection gateDirection(double radians)
{
    return {std::cos(radians), std::sin(radians)};
}

} // namespace

int32_t* CheckpointTables::splitRow(int32_t mode)
{
    return mode == 0 || mode == 1 ? checkpoint_times_queue[mode] : nullptr;
}

const int32_t* CheckpointTables::splitRow(int32_t mode) const
{
    return const_cast<CheckpointTables*>(this)->splitRow(mode);
}

bool CheckpointTables::addCheckpoint(point position, float angle, int32_t prop_id, int32_t type)
{
    if (checkpoint_count >= kCheckpointCapacity)
        return false;
    checkpoint& c = checkpoints[checkpoint_count++];
    // The slot may still hold a removed record, so it is wiped first; otherwise its checked flag,
    // animation frame and top gate would carry over.
    c = checkpoint{};
    c.position = position;
    c.angle = angle;
    c.prop_id = prop_id;
    c.type = type;
    c.end_point = position;
    c.end_point_distance = kUncutGate;
    return true;
}

void CheckpointTables::removeCheckpointByPropId(int32_t prop_id)
{
    for (int32_t i = 0; i < checkpoint_count; ++i)
    {
        if (checkpoints[i].prop_id != prop_id)
            continue;
        // Closing the gap lowers the index of each later record, but the split-time rows are not
        // shifted with them.
        for (int32_t j = i; j + 1 < checkpoint_count; ++j)
            checkpoints[j] = checkpoints[j + 1];
        --checkpoint_count;
        return;
    }
}

checkpoint CheckpointTables::getCheckpoint(int32_t index) const
{
    assert(index >= 0 && index < kCheckpointCapacity);
    return checkpoints[index];
}

void CheckpointTables::setCheckpoint(int32_t index, const checkpoint& record)
{
    assert(index >= 0 && index < kCheckpointCapacity);
    checkpoints[index] = record;
}

checkpoint CheckpointTables::getCheckpointByPropUid(int32_t prop_id, int32_t* index) const
{
    for (int32_t i = 0; i < checkpoint_count; ++i)
    {
        if (checkpoints[i].prop_id == prop_id)
        {
            *index = i;
            return checkpoints[i];
        }
    }
    *index = -1;
    // Record 0 is only a filler here and may itself be an unused slot, so callers have to test the
    // index first.
    return checkpoints[0];
}

void GameData::clearCheckpoints()
{
    // Has to come before the count is zeroed: its loop runs over checkpoint_count records, and
    // with a count of 0 the split times would stay.
    uncheckCheckpoints();
    checkpoint_count = 0;
    last_checked_checkpoint = -1;
}

// Resets the run but keeps the records and their gates. Only the current mode's row is cleared:
// with 60 checkpoints all 60 are unchecked and row entries 0 to 49 become 0.
void GameData::uncheckCheckpoints()
{
    int32_t* row = splitRow(player_checkpoints);
    for (int32_t i = 0; i < checkpoint_count; ++i)
    {
        checkpoints[i].checked = false;
        checkpoints[i].anim_frame = 0;
        if (row && i < kSplitTimeCount)
            row[i] = 0;
    }
    last_checked_checkpoint = -1;
}

// Pass i inserts record i into the sorted part before it: x values 3, 1, 2 become 1, 3, 2 after i
// = 1 and 1, 2, 3 after i = 2. Split times and last_checked_checkpoint do not follow the moved
// records.
void CheckpointTables::orderCheckpoints()
{
    // Every pair is compared both ways round, which leaves the table ascending;
    // records with equal x are never swapped with each other.
    for (int32_t i = 0; i < checkpoint_count; ++i)
        for (int32_t j = 0; j < checkpoint_count; ++j)
            if (checkpoints[i].position.x < checkpoints[j].position.x)
                std::swap(checkpoints[i], checkpoints[j]);
}

// Works in two passes: each gate is first laid out at full length, then outline segments are
// tested against the gates and the nearest hit is kept. With all set, elements that are not
// visible cut gates too. Stored positions and angles are only read.
void GameData::recalculateCheckpointsEndPoints(bool all)
{

    // While the editor drags the selected element with snapping on, its stored
    // position and angle run ahead of the snapped ones by the snap offsets.
    int32_t selectedUid = -1;
    if (le_selected_element >= 0 && le_selected_element < propCount && elements[le_selected_element])
        selectedUid = elements[le_selected_element]->uid;
    const bool editing =
        (game_state == GameState::LevelEditor || game_state == GameState::EditorMenu) && le_snap_on;
    auto dragged = [&](int32_t uid) { return editing && uid == selectedUid; };
    const double snapX = 0.01 * le_selected_element_snap_position.x;
    const double snapY = 0.01 * le_selected_element_snap_position.y;
    const double snapAngle = le_selected_element_snap_angle;

    for (int32_t i = 0; i < checkpoint_count; ++i)
    {
        checkpoint& c = checkpoints[i];
        double px = c.position.x, py = c.position.y, angle = c.angle;
        if (dragged(c.prop_id))
        {
            px -= snapX;
            py -= snapY;
            angle -= snapAngle;
        }
        const GateDirection d = gateDirection(gateRadians(angle));
        c.end_point = {px + kGateLength * d.x, py + kGateLength * d.y};
        c.end_point_distance = float(kGateLength);
        c.top_point = {px - kGateLength * d.x, py - kGateLength * d.y};
        c.top_point_distance = float(kGateLength);
    }

    for (int32_t e = 0; e < propCount; ++e)
    {
        const myElement* element = elements[e];
        if (!element || !(element->visible || all) || element->removed || !cutsGates(element->type) ||
            element->dynamic)
            continue;
        // Never read past the outline the element holds, whatever its count says.
        int32_t segments = element->edge_count;
        if (segments > int32_t(element->edge.size() / 4))
            segments = int32_t(element->edge.size() / 4);
        if (segments < 1)
            continue;

        const bool elementDragged = dragged(element->uid);
        const double b = gateRadians(element->angle - (elementDragged ? snapAngle : 0.0));
        const double cb = std::cos(b), sb = std::sin(b);
        double ox = 0.01 * element->translation.x, oy = 0.01 * element->translation.y;
        if (elementDragged)
        {
            ox -= snapX;
            oy -= snapY;
        }

        for (int32_t k = 0; k < segments; ++k)
        {
            const float* f = &element->edge[size_t(4 * k)];
            // Negating both coordinates is a half turn; with the quarter turn back in gateRadians,
            // a point ends up turned by the angle plus 90 degrees: at angle 0, (1, 2) lands on
            // (-2, 1).
            double x1 = -f[0], y1 = -f[1], x2 = -f[2], y2 = -f[3];
            double rx1 = x1 * cb - y1 * sb, ry1 = x1 * sb + y1 * cb;
            double rx2 = x2 * cb - y2 * sb, ry2 = x2 * sb + y2 * cb;
            if (element->mirrored)
            {
                // The flip has to follow the rotation and precede the offset, so that the outline
                // is mirrored about the element's own origin and not about the world's x = 0.
                rx1 = -rx1;
                rx2 = -rx2;
            }
            rx1 += ox, ry1 += oy, rx2 += ox, ry2 += oy;

            for (int32_t i = 0; i < checkpoint_count; ++i)
            {
                checkpoint& c = checkpoints[i];
                GateDirection d = gateDirection(gateRadians(c.angle));
                double px = c.position.x, py = c.position.y;
                if (dragged(c.prop_id))
                {
                    px -= snapX;
                    py -= snapY;
                    d = gateDirection(gateRadians(c.angle - snapAngle));
                }
                // The lower test starts half a unit along the gate, so an outline crossing nearer
                // the post does not count: a post at (10, 5) with angle 0 is tested from (10, 4.5)
                // to (10, -95.5).
                const double sx = px + 0.5 * d.x, sy = py + 0.5 * d.y;
                const double ex = sx + kGateLength * d.x, ey = sy + kGateLength * d.y;
                float t = 0.0f;
                if (intersectSegments(&t, float(sx), float(sy), float(ex), float(ey), float(rx1), float(ry1),
                                      float(rx2), float(ry2)) &&
                    t < c.end_point_distance)
                {
                    // t is the fraction of the way from start to end, and the strict comparison
                    // keeps the smallest: after a hit at 0.3, one at 0.6 changes nothing.
                    c.end_point = {sx + t * (ex - sx), sy + t * (ey - sy)};
                    c.end_point_distance = t;
                }
                // The upper reach starts at the post itself and goes the opposite way with its own
                // distance, so one outline can cut it above while another cuts the gate below.
                const double tx = px - kGateLength * d.x, ty = py - kGateLength * d.y;
                if (intersectSegments(&t, float(px), float(py), float(tx), float(ty), float(rx1), float(ry1),
                                      float(rx2), float(ry2)) &&
                    t < c.top_point_distance)
                {
                    c.top_point = {px + t * (tx - px), py + t * (ty - py)};
                    c.top_point_distance = t;
                }
            }
        }
    }
}

void CheckpointTables::updateCheckpoints()
{
    for (int32_t i = 0; i < checkpoint_count; ++i)
        if (checkpoints[i].checked && checkpoints[i].anim_frame < kLastAnimFrame)
            ++checkpoints[i].anim_frame;
}

bool CheckpointTables::isCheckpointCheckedByPropUid(int32_t prop_id) const
{
    for (int32_t i = 0; i < checkpoint_count; ++i)
        if (checkpoints[i].prop_id == prop_id && checkpoints[i].checked)
            return true;
    return false;
}

int32_t CheckpointTables::getCheckpointFrameByPropUid(int32_t prop_id) const
{
    for (int32_t i = 0; i < checkpoint_count; ++i)
        if (checkpoints[i].prop_id == prop_id)
            return checkpoints[i].anim_frame;
    return 0;
}

void GameData::addCheckpointTimeToQueue(int32_t index, int32_t timeMs)
{
    int32_t* row = splitRow(player_checkpoints);
    if (row && index >= 0 && index < kSplitTimeCount)
        row[index] = timeMs;
}

int32_t GameData::getCheckpointTimeFromQueue(int32_t index) const
{
    const int32_t* row = splitRow(player_checkpoints);
    if (!row || index < 0 || index >= kSplitTimeCount)
        return 0;
    return row[index];
}

void GameData::flushCheckpointTimesQueue()
{
    const int32_t* row = splitRow(player_checkpoints);
    if (!row)
        return;
    const int32_t mode = player_checkpoints;
    level_info record = getActualLevelInfo();
    // The count comes from the level record, not from the checkpoint table; the cap keeps the copy
    // within the 50 entries of a row.
    int32_t n = record.checkpoint_count[mode];
    if (n > kSplitTimeCount)
        n = kSplitTimeCount;
    for (int32_t i = 0; i < n; ++i)
        record.checkpoint_times[mode][i] = row[i];
    setActualLevelInfo(record);
}
