// The editor's press and release: the tool buttons in their fixed order (the
// first one hit takes the press), the palette, the texture button, the handle
// ring, picking, and the release that applies the pending snap and saves.
#include "ui/editor/EditorInput.h"

#include <climits>
#include <cmath>

#include "assets/ScreenAssets.h"
#include "audio/SoundCues.h"
#include "game/TestRide.h"
#include "game/TextFields.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/InputDispatch.h"
#include "ui/editor/EditorKinds.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/EditorPicking.h"
#include "world/LevelFile.h"
#include "world/PropCatalogue.h"

namespace editor
{
namespace
{

bool inRect(const ScreenInput& in, const Rect& r)
{
    return isInputInRect(in, r.x, r.y, r.w, r.h);
}

myElement* selectedElement(GameData& g)
{
    // -1 stands for no selection. The index is checked here on each lookup, so callers need only
    // test the result for null.
    if (g.le_selected_element < 0 || g.le_selected_element >= g.propCount)
        return nullptr;
    return g.getElement(g.le_selected_element);
}

// The element's place on screen, as the move keeps it (doubled on a
// high-density screen, as the camera's marker is).
point screenPositionOf(const GameData& g, const myElement& e)
{
    // worldToTouch takes metres, a hundredth of the translation's render units. The doubling below
    // matches move(), which divides by the same factor before it turns the point back into a world
    // position.
    const float at[3] = {0.01f * e.translation.x, 0.01f * e.translation.y, 0.0f};
    const point p = worldToTouch(at);
    return g.iRetina ? point{2.0 * p.x, 2.0 * p.y} : p;
}

// Leaves exactly one of the three drag modes on. drag() tests them one after another, so two left
// set would both act on the same finger step.
void startMove(GameData& g, const ScreenInput& in)
{
    g.le_move_prev = point{in.x, in.y};
    g.le_move_down = true;
    g.le_rotate_down = false;
    g.le_drag_down = false;
}

void openEditorMenu(ScreenInput& in)
{
    GameData& g = in.g;
    g.game_state = GameState::EditorMenu;
    if (g.animator)
        g.animator->initAnimations();
    showLevelNameField(g);
    stopEngineIdle(in.ctx);
    releaseEngineThrottle(in.ctx, false, g.sfx_volume);
}

// The markers stay: a level always has its start and finish.
void deleteSelected(ScreenInput& in, myElement& e)
{
    GameData& g = in.g;
    if (e.type != kStartMarker && e.type != kFinishMarker)
    {
        // Has to come before removeElement, because it reads the uid through e, which must not be
        // used once the element is gone.
        if (isCheckpoint(e.type))
            g.removeCheckpointByPropId(e.uid);
        g.removeElement(g.le_selected_element);
        g.le_selected_element = -1;
        g.element_selected_timer = 0;
    }
    g.le_keep_element_selected = false;
    g.recalculateCheckpointsEndPoints(true);
    clearApproval(g);
    saveEditedLevel(g, in.ctx);
}

// True when a tool button took the press.
bool pressTool(ScreenInput& in, const ToolRects& r)
{
    GameData& g = in.g;
    if (inRect(in, r.testRide))
    {
        playPressClick(in);
        rideTheLevel(g, in.ctx);
        return true;
    }
    if (inRect(in, r.editorMenu))
    {
        playPressClick(in);
        openEditorMenu(in);
        return true;
    }
    // Without a selection this rectangle is passed over, and the press can still reach the tools
    // tested after it.
    if (myElement* e = selectedElement(g); e && inRect(in, r.deleteElement))
    {
        playPressClick(in);
        deleteSelected(in, *e);
        return true;
    }
    if (inRect(in, r.snapping))
    {
        playPressClick(in);
        g.le_snap_on = !g.le_snap_on;
        g.le_keep_element_selected = true;
        return true;
    }
    if (inRect(in, r.locations))
    {
        playPressClick(in);
        showNextLocation(g);
        return true;
    }
    if (inRect(in, r.cameraZoom))
    {
        playPressClick(in);
        cycleCameraZoom(g);
        g.le_keep_element_selected = true;
        return true;
    }
    return false;
}

// Arms the entry under the finger for a drag out of the palette; a press
// past the last entry arms nothing.
void pressPalette(ScreenInput& in)
{
    GameData& g = in.g;
    g.le_drag_down = true;
    g.le_move_down = false;
    g.le_rotate_down = false;
    g.le_drag_prev = point{in.x, in.y};
    // On a flipped screen the start is turned about the centre of the touch area: with 480 by 320
    // touch units, (100, 50) is kept as (380, 270).
    g.le_drag_start =
        g.flip_screen ? point{double(g.touch_max_x) - in.x, double(g.touch_max_y) - in.y} : point{in.x, in.y};
    // The palette lookup wants pixels down from the top edge, so it takes the recorded touch
    // start, whose y runs down, and not in.y, which runs up.
    const double yd = double(g.menu_touch_start_y) * double(touchPixelRatio(g));
    g.le_object_type_to_add = paletteEntryAt(yd, g.le_dash_off, in.S, getVisibleObjectsCount(g));
}

// The handle ring of the selected element; true when the press is done with.
bool pressRing(ScreenInput& in, myElement& e)
{
    GameData& g = in.g;
    const point q = touchToWorld(in.x, in.y);
    const double ex = 0.01 * e.translation.x, ey = 0.01 * e.translation.y;
    const double d = std::hypot(q.x - ex, q.y - ey);
    const double R = handleRingRadius(e.bs_radius, g.le_cam_type);
    const double f = cameraFactor(g.le_cam_type);
    // Only the inner third takes the double tap. The kinds left out below are not mirrored, but
    // their double tap still ends the press here and saves the level.
    if (d < R / 3.0 && g.double_tap)
    {
        const int32_t t = e.type;
        if (t != kStartMarker && t != kFinishMarker && !isCheckpoint(t) && t != kCoin && t != kSign &&
            t != kTavern)
            e.mirrored = !e.mirrored;
        g.le_keep_element_selected = true;
        g.recalculateCheckpointsEndPoints(true);
        clearApproval(g);
        saveEditedLevel(g, in.ctx);
        return true;
    }
    // The ring's band is tested before the inside, so it wins where they overlap: at camera type 1
    // with R = 3 m, d = 2.5 turns the element and d = 2.0 moves it. Where turning is ruled out, d
    // = 2.5 moves too, and d = 3.4 falls through to picking.
    if (std::fabs(R - d) < 0.7 * f && !g.isCrashed && e.type != kFinishMarker && e.type != kCoin)
    {
        playPressClick(in);
        g.le_rotate_down = true;
        g.le_move_down = false;
        g.le_drag_down = false;
        g.le_rotate_prev = point{in.x, in.y};
        g.le_rotate_start_angle = float(std::atan2(q.y - ey, q.x - ex) * 180.0 / M_PI);
        // False although a turn has begun: press() looks at the drag modes as well before it goes
        // on to pick another element.
        return false;
    }
    if (d < R)
    {
        playPressClick(in);
        startMove(g, in);
    }
    return false;
}

// Where the one-finger pan takes its first step from: touch 0 of the touch
// view (y down, as the pan reads it).
point panAnchor(const GameData& g)
{
    if (g.touch_reader && g.touch_reader->getTouchCount() >= 1)
    {
        int32_t x = 0, y = 0, id = 0;
        g.touch_reader->getTouchWithId(0, &x, &y, &id);
        return point{double(x), double(y)};
    }
    // INT_MIN marks that no touch start is on record. The pair returned then is the same
    // off-screen one that press() stores when no pan may begin.
    if (g.menu_touch_start_x == INT_MIN)
        return point{-100.0, -100.0};
    return point{double(g.menu_touch_start_x), double(g.menu_touch_start_y)};
}

} // namespace

// Keeps the level's own records in step with the element that stands for them. Other kinds have no
// such record and fall through unchanged. Positions are stored in metres, so a translation of 250
// becomes 2.5.
void followElement(GameData& g, const myElement& e, Follow what)
{
    const point at{0.01 * e.translation.x, 0.01 * e.translation.y};
    const bool place = what != Follow::Angle, turn = what != Follow::Place;
    if (e.type == kStartMarker)
    {
        if (place)
            g.level_start = at;
        if (turn)
            g.level_start_angle = e.angle;
    }
    else if (e.type == kFinishMarker)
    {
        if (place)
            g.level_finish = at;
        if (turn)
            g.level_finish_angle = e.angle;
    }
    else if (isCheckpoint(e.type))
    {
        int32_t index = -1;
        // c is a copy, so the changes below reach the list only through setCheckpoint. An element
        // without a record leaves nothing to update.
        checkpoint c = g.getCheckpointByPropUid(e.uid, &index);
        if (index < 0)
            return;
        if (place)
            c.position = at;
        if (turn)
            c.angle = e.angle;
        g.setCheckpoint(index, c);
    }
}

void rideTheLevel(GameData& g, EngineContext& ctx)
{
    g.recalculateCheckpointsEndPoints(true);
    g.game_fade_timer = 0;
    g.game_crash_timer = 0;
    g.game_finished_timer = 0;
    unloadLevelEditorAssets(ctx);
    startLevelTestRide(g, ctx);
}

void clearApproval(GameData& g)
{
    g.setLevelApproved(g.actual_les, false);
}

void saveEditedLevel(GameData& g, EngineContext& ctx)
{
    saveLevel(g, ctx, false, false);
}

void cycleCameraZoom(GameData& g)
{
    // Type 3 gives 4, which wraps to 1. The test below catches negative values, so the type ends
    // up between 1 and 3 whatever it was before.
    g.le_cam_type = g.le_cam_type + 1 >= 4 ? 1 : g.le_cam_type + 1;
    if (g.le_cam_type < 1)
        g.le_cam_type = 1;
    g.le_prev_cam = g.le_cam_type;
    g.le_cam_change_duration = 7.0f;
    g.le_cam_change_timer = 7.0f;
}

void showNextLocation(GameData& g)
{
    g.clearCheckpoints();
    for (int32_t i = 0; i < g.propCount; ++i)
    {
        const myElement* e = g.getElement(i);
        if (e && isCheckpoint(e->type) && !e->removed)
            g.addCheckpoint(point{0.01 * e->translation.x, 0.01 * e->translation.y}, e->angle, e->uid,
                            e->type);
    }
    // The loop adds checkpoints in element table order, so they must be ordered before a stop
    // number can stand for a place along the track.
    g.orderCheckpoints();
    const int32_t n = g.checkpoint_count;
    const int32_t c = g.le_locations_counter;
    // With two checkpoints the counter runs 0, 1, 2, 3 for start, first, second and finish, and
    // then 3 + 1 >= 4 takes it back to 0. With none it alternates between start and finish.
    if (c <= 0)
        g.le_cam_pos = g.level_start;
    else if (c > n)
        g.le_cam_pos = g.level_finish;
    else
        g.le_cam_pos = g.getCheckpoint(c - 1).position;
    // A counter left past the end by deleted checkpoints starts over too.
    g.le_locations_counter = c + 1 >= n + 2 ? 0 : c + 1;
    g.recalculateCheckpointsEndPoints(true);
}

void cycleTexture(GameData& g, myElement& e)
{
    // The limits below use >=, so an index already past a kind's last texture also returns to 0: a
    // plain element at 4 goes to 5 and then to 0.
    int32_t t = e.texture_id + 1;
    if (e.type == kSign)
        t = t >= 25 ? 0 : t;
    else if (isBlock(e.type))
        t = t >= 5 ? 0 : t;
    else
        t = t >= 3 ? 0 : t; // wood and the two rocks only
    if (t < 0)
        t = 0;
    e.texture_id = t;
    // A sign's picture number is not remembered, because place() hands le_last_texture_id to the
    // next element as its texture, whatever its kind.
    if (e.type != kSign)
        g.le_last_texture_id = t;
    // Set on every change, so a block that leaves texture 4 stops being dynamic. On a sign, 4 is
    // just another picture.
    e.dynamic = e.type != kSign && t == 4;
}

void press(ScreenInput& in)
{
    GameData& g = in.g;
    g.show_le_help = false;
    // The modes are cleared before anything is tested, so a drag left over from an earlier touch
    // cannot go on under this one.
    g.le_move_down = false;
    g.le_rotate_down = false;
    g.le_drag_down = false;
    g.le_keep_element_selected = false;

    const ToolRects r = pressRects(in.ctx, in.W, in.H, in.S);
    bool handled = pressTool(in, r);
    if (!handled)
    {
        // Disarms the entry of an earlier press. It has to come before pressPalette, which arms
        // the new one.
        g.le_object_type_to_add = -1;
        if (inRect(in, r.palette))
        {
            pressPalette(in);
            handled = true;
        }
    }
    // Looked up only after the tools have run, since the delete button may just have removed the
    // selected element.
    myElement* selected = selectedElement(g);
    if (!handled && selected && selected->can_change_texture && inRect(in, r.texture))
    {
        playPressClick(in);
        cycleTexture(g, *selected);
        g.le_keep_element_selected = true;
        clearApproval(g);
        saveEditedLevel(g, in.ctx);
        handled = true;
    }
    if (!handled && selected)
        handled = pressRing(in, *selected);

    // pressRing returns false when it starts a turn or a move, so the modes are tested too.
    // Without that the element just grabbed would be deselected here. A press that then finds no
    // element leaves nothing selected.
    if (!handled && !g.le_rotate_down && !g.le_move_down)
    {
        g.le_selected_element = -1;
        g.element_selected_timer = 0;
        // Seven touch units in pixels, so 14 where a touch unit is two pixels.
        const double probe = 7.0 * touchPixelRatio(g);
        const int32_t k = pickElement(g, in.ctx, in.x, in.y, probe);
        if (k >= 0 && !inRect(in, r.palette))
        {
            playPressClick(in);
            g.le_selected_element = k;
            g.element_selected_timer = 0;
            // move() adds the finger's steps to this position, so it starts from the element's own
            // place. Starting from the finger would make the element jump to it.
            g.le_selected_element_position = screenPositionOf(g, *g.getElement(k));
            startMove(g, in);
        }
    }

    const bool armed = g.le_move_down || g.le_drag_down || g.le_rotate_down;
    // The pan gets an anchor only if the press started no drag, did not ask to keep the selection
    // and left the game in the editor, which the menu button does not. Otherwise the pair lies off
    // the screen.
    g.le_2fingers_prev = !armed && !g.le_keep_element_selected && g.game_state == GameState::LevelEditor
                             ? panAnchor(g)
                             : point{-100.0, -100.0};
}

void release(ScreenInput& in)
{
    GameData& g = in.g;
    g.element_selected_timer = 0;
    // Read before the flags are cleared below. After a press that only worked a tool it is false,
    // and the release saves nothing unless it lifts or snaps the element.
    bool acted = g.le_drag_down || g.le_move_down || g.le_rotate_down;
    if (g.le_move_down || g.le_rotate_down)
        playReleaseClick(in);
    g.le_drag_down = false;
    g.le_move_down = false;
    g.le_rotate_down = false;

    myElement* e = selectedElement(g);
    bool placed = false, turned = false;
    if (e && e->translation.y < 0.0f)
    {
        e->translation.y = 0.0f;
        acted = placed = true;
    }
    const point snap = g.le_selected_element_snap_position;
    const float snapAngle = g.le_selected_element_snap_angle;
    // A pending snap counts only while snapping is on and an element is still selected.
    const bool snapped = e && g.le_snap_on && (snap.x != 0.0 || snap.y != 0.0 || snapAngle != 0.0f);
    if (snapped)
    {
        // The snap is in render units like the translation: an outline point 0.1 m above the
        // ground gives snap.y = 10, and taking that off brings the point to the ground line.
        // Likewise a turn to 50 degrees leaves 5 pending and settles on 45.
        e->translation.x = float(e->translation.x - snap.x);
        e->translation.y = float(e->translation.y - snap.y);
        e->angle -= snapAngle;
        // Cleared once applied, or the next release would take the same offset off again.
        g.le_selected_element_snap_position = point{0.0, 0.0};
        g.le_selected_element_snap_angle = 0.0f;
        placed = placed || snap.x != 0.0 || snap.y != 0.0;
        turned = snapAngle != 0.0f;
    }
    if (placed || turned)
    {
        // Either flag is set only where e is not null, so e needs no further test here.
        followElement(g, *e, placed && turned ? Follow::Both : placed ? Follow::Place : Follow::Angle);
        if (isCheckpoint(e->type))
            g.recalculateCheckpointsEndPoints(true);
    }
    // Saving waits until the element and the records that follow it have settled, so the level is
    // written with their final places.
    if (snapped || acted)
    {
        saveEditedLevel(g, in.ctx);
        clearApproval(g);
    }
}

} // namespace editor
