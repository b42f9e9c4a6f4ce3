// The editor's drag: moving the selected element (kept above its floor,
// snapped, the camera panning at the screen's edges), turning it, and the
// palette, which scrolls while the finger stays over it and places the armed
// kind once the finger leaves it.
#include "ui/editor/EditorDrag.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/InputDispatch.h"
#include "ui/editor/EditorInput.h"
#include "ui/editor/EditorKinds.h"
#include "ui/editor/EditorLayout.h"
#include "world/ElementShadowCasters.h"
#include "world/LevelFile.h"
#include "world/PropCatalogue.h"

namespace editor
{
namespace
{

constexpr double kFar = 2147483648.0;

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

// The farthest outline point from the element's own origin (metres).
double outlineReach(const myElement& e)
{
    double r2 = 0.0;
    const int32_t n = std::min<int32_t>(e.edge_count, int32_t(e.edge.size() / 4));
    for (int32_t k = 0; k < n; ++k)
    {
        const double x = e.edge[size_t(k) * 4], y = e.edge[size_t(k) * 4 + 1];
        r2 = std::max(r2, x * x + y * y);
    }
    return std::sqrt(r2);
}

point scaled(point p, double k)
{
    return point{p.x * k, p.y * k};
}

void move(ScreenInput& in, myElement& e)
{
    GameData& g = in.g;
    ++g.element_selected_timer;
    const double density = g.iRetina ? 2.0 : 1.0;
    g.le_selected_element_position.x += (in.x - g.le_move_prev.x) * density;
    g.le_selected_element_position.y += (in.y - g.le_move_prev.y) * density;
    const point at = scaled(g.le_selected_element_position, 1.0 / density);
    point q = touchToWorld(at.x, at.y);

    // The start marker stands 0.6 m above its floor: the bike is put there.
    const double floor = 0.01 * e.bs_center.z + (e.type == kStartMarker ? 0.6 : 0.0);
    if (q.y < floor)
    {
        q.y = floor;
        const float onFloor[3] = {float(q.x), float(floor), 0.0f};
        g.le_selected_element_position = scaled(worldToTouch(onFloor), density);
    }
    e.translation.x = float(100.0 * q.x);
    e.translation.y = float(100.0 * q.y);
    followElement(g, e, Follow::Place);

    g.le_selected_element_snap_position = point{0.0, 0.0};
    if (g.le_snap_on)
        g.le_selected_element_snap_position = moveSnapOffset(g, g.le_selected_element);
    g.recalculateCheckpointsEndPoints(false);
    g.le_move_prev = point{in.x, in.y};

    // Within the outer tenth of the screen the view slides toward that edge,
    // by up to 0.5 m a frame at the edge itself.
    const double ratio = touchPixelRatio(g);
    const double qx = in.x * ratio, qy = in.y * ratio;
    const double W = in.W, H = in.H;
    if (qx > 0.9 * W)
        g.le_cam_pos.x += 5.0 * (qx - 0.9 * W) / W;
    else if (qx < 0.1 * W)
        g.le_cam_pos.x -= 5.0 * (0.1 * W - qx) / W;
    if (qy < 0.1 * H)
        g.le_cam_pos.y -= 5.0 * (0.1 * H - qy) / H;
    else if (qy > 0.9 * H)
        g.le_cam_pos.y += 5.0 * (qy - 0.9 * H) / H;

    static constexpr double kFloors[2][3] = {{1.0, 2.5, 0.0}, {2.5, 7.0, 1.0}};
    const int32_t type = g.le_cam_type == 1 ? 0 : g.le_cam_type == 2 ? 1 : 2;
    g.le_cam_pos.y = std::max(g.le_cam_pos.y, kFloors[g.iPad ? 1 : 0][type]);
    clearApproval(g);
}

void rotate(ScreenInput& in, myElement& e)
{
    GameData& g = in.g;
    const point q = touchToWorld(in.x, in.y);
    const double cx = 0.01 * (e.bs_center.x + e.translation.x);
    const double cy = 0.01 * (e.bs_center.z + e.translation.y);
    const float beta = float(std::atan2(q.y - cy, q.x - cx) * 180.0 / M_PI);
    const float turn = g.le_rotate_start_angle - beta;
    e.angle = e.mirrored ? e.angle + turn : e.angle - turn;
    followElement(g, e, Follow::Angle);
    g.le_rotate_start_angle = beta;
    g.le_last_angle = e.angle;
    g.le_selected_element_snap_angle = 0.0f;
    if (g.le_snap_on && e.type != kStartMarker)
    {
        const float s = snappedAngle(e.angle);
        g.le_selected_element_snap_angle = e.angle - s;
        g.le_last_angle = s;
    }
    g.le_rotate_prev = point{in.x, in.y};
    g.recalculateCheckpointsEndPoints(false);
    clearApproval(g);
}

// The armed palette kind comes out under the finger and is moved at once. A
// press that armed no entry (past either end of the list) places nothing.
void place(ScreenInput& in)
{
    GameData& g = in.g;
    g.le_drag_down = false; // whatever happens, the palette drag ends here
    const int32_t i = g.le_object_type_to_add;
    if (i < 0 || i >= getVisibleObjectsCount(g))
        return;
    const le_object entry = getVisibleLeObject(g, i);
    const int32_t k = entry.uid;
    if (k == 0 || !canPlaceLeObject(entry))
        return;
    const point q = touchToWorld(in.x, in.y);
    if (isCheckpoint(k) || k == kCoin || k == kJetpack)
        g.le_last_angle = 0.0f; // checkpoints, coins and jet-packs stand upright
    const bool block = isBlock(k);
    if ((g.le_last_texture_id == 3 || g.le_last_texture_id == 4) && !block)
        g.le_last_texture_id = 0; // ice and dynamic belong to the blocks
    std::unique_ptr<myElement> e =
        placeElement(entry.element, k, float(100.0 * q.x), float(100.0 * q.y), g.le_last_angle,
                     g.le_last_texture_id, false, getLeObjectUDataByUid(g, k));
    myElement& placed = *e;
    const int32_t uid = g.addElement(e.get());
    if (uid == 0)
        return; // the element table is full
    e.release();
    if (in.ctx.shadowsOn)
        prepareLevelShadow(g, in.ctx, uid);
    if (isCheckpoint(k))
        g.addCheckpoint(point{0.01 * placed.translation.x, 0.01 * placed.translation.y}, placed.angle, uid,
                        k);

    g.le_move_down = true;
    const float at[3] = {0.01f * placed.translation.x, 0.01f * placed.translation.y, 0.0f};
    g.le_selected_element_position = scaled(worldToTouch(at), g.iRetina ? 2.0 : 1.0);
    g.le_move_prev = point{in.x, in.y};
    g.le_selected_element = g.propCount - 1;
    g.element_selected_timer = 0;
    clearApproval(g);
}

void palette(ScreenInput& in)
{
    GameData& g = in.g;
    const int32_t rx = g.touch_max_x > 0 ? std::max(g.screen_max_x / g.touch_max_x, 1) : 1;
    const int32_t ry = touchPixelRatio(g);
    const double qx = in.x * rx;
    if (qx <= 0.1 * in.W)
    {
        g.le_dash_off -= float((in.y - g.le_drag_prev.y) * ry);
        g.le_drag_prev = point{in.x, in.y};
        return;
    }
    place(in);
}

myElement* selectedElement(GameData& g)
{
    if (g.le_selected_element < 0 || g.le_selected_element >= g.propCount)
        return nullptr;
    return g.getElement(g.le_selected_element);
}

} // namespace

void outlinePoints(const myElement& e, std::vector<point>& out)
{
    out.clear();
    const double m = e.mirrored ? -1.0 : 1.0;
    const double phi = radians(-90.0 - double(e.angle));
    const double c = std::cos(phi), s = std::sin(phi);
    const double tx = 0.01 * e.translation.x, ty = 0.01 * e.translation.y;
    const int32_t n = std::min<int32_t>(e.edge_count, int32_t(e.edge.size() / 4));
    for (int32_t k = 0; k < n; ++k)
    {
        const double e0 = e.edge[size_t(k) * 4], e1 = e.edge[size_t(k) * 4 + 1];
        out.push_back(point{tx + m * (e0 * c + e1 * s), ty - e0 * s + e1 * c});
    }
}

point moveSnapOffset(const GameData& g, int32_t selected)
{
    const myElement* e = selected >= 0 && selected < g.propCount ? g.getElement(selected) : nullptr;
    if (!e)
        return point{0.0, 0.0};
    std::vector<point> own;
    outlinePoints(*e, own);
    point offset{0.0, 0.0};
    double best = kFar;
    for (const point& p : own)
    {
        if (std::fabs(p.y) < kGroundSnap && std::fabs(p.y) < best)
        {
            offset = point{0.0, 100.0 * p.y};
            best = std::fabs(p.y);
        }
    }
    if (own.empty())
        return offset;

    // Elements whose outline cannot come within reach are passed over
    // without working out their points.
    const double ownReach = outlineReach(*e);
    const double ex = 0.01 * e->translation.x, ey = 0.01 * e->translation.y;
    std::vector<point> other;
    best = kFar;
    for (int32_t j = 0; j < g.propCount; ++j)
    {
        const myElement* n = g.getElement(j);
        if (j == selected || !n || !n->visible || n->removed || n->edge_count <= 0)
            continue;
        const double reach = ownReach + outlineReach(*n) + kPointSnap;
        const double dx = 0.01 * n->translation.x - ex, dy = 0.01 * n->translation.y - ey;
        if (dx * dx + dy * dy >= reach * reach)
            continue;
        outlinePoints(*n, other);
        // Squared distances order the pairs as the distances do.
        for (const point& ps : own)
            for (const point& pj : other)
            {
                const double ddx = ps.x - pj.x, ddy = ps.y - pj.y;
                const double d2 = ddx * ddx + ddy * ddy;
                if (d2 < kPointSnap * kPointSnap && d2 < best)
                {
                    offset = point{100.0 * ddx, 100.0 * ddy};
                    best = d2;
                }
            }
    }
    return offset;
}

float snappedAngle(float angle)
{
    return std::floor(angle / kAngleStep) * kAngleStep;
}

void drag(ScreenInput& in)
{
    GameData& g = in.g;
    if (g.le_move_down)
        if (myElement* e = selectedElement(g))
            move(in, *e);
    if (g.le_rotate_down)
        if (myElement* e = selectedElement(g))
            rotate(in, *e);
    if (g.le_drag_down)
        palette(in);
}

} // namespace editor
