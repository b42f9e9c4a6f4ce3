#include "game/Camera.h"

#include "physics/Box2dAdapter.h"
#include "render/Light.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "state/ScreenServices.h"
#include "xt/base/Mat4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace camera
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

struct OffsetPair
{
    Offsets rest, from;
};

constexpr Offsets kMenuEye{2, 77, 60};
constexpr Offsets kChooserEye{160, 77, -50};
constexpr Offsets kMenuLook{-6, 70, 0};
constexpr Offsets kChooserLook{160, 73, -110};
constexpr OffsetPair kCrashEye{{18, 80, 100}, {175, 100, 195}};
constexpr OffsetPair kCrashLook{{25, 25, 0}, {275, 20, 0}};
constexpr OffsetPair kTypeEye[4] = {
    {{175, 100, 195}, {175, 100, 195}},
    {{350, 100, 850}, {350, 100, 500}},
    {{350, 100, 1400}, {350, 100, 850}},
    {{350, 100, 500}, {350, 100, 1400}},
};
constexpr Offsets kRideLook{275, 20, 0};
constexpr Offsets kEditorLook{350, 60, 0};

bool inMenu(const GameData& g)
{
    return g.game_state == GameState::MainMenu;
}

OffsetPair eyeOffsets(const GameData& g)
{
    if (inMenu(g))
    {
        const Offsets rest = g.character_menu_on ? kChooserEye : kMenuEye;
        const Offsets other = g.character_menu_on ? kMenuEye : kChooserEye;
        return {rest, g.character_menu_fading != 0 ? other : rest};
    }
    if (g.isCrashed)
        return kCrashEye;
    const int type = g.le_cam_type >= 0 && g.le_cam_type <= 3 ? g.le_cam_type : 0;
    return kTypeEye[type];
}

OffsetPair lookOffsets(const GameData& g)
{
    if (inMenu(g))
    {
        const Offsets rest = g.character_menu_on ? kChooserLook : kMenuLook;
        const Offsets other = g.character_menu_on ? kMenuLook : kChooserLook;
        return {rest, g.character_menu_fading != 0 ? other : rest};
    }
    if (g.isCrashed)
        return kCrashLook;
    const Offsets o = g.le_cam_type == 0 ? kRideLook : kEditorLook;
    return {o, o};
}

// The chooser's view is framed for a 16:9 window, the rider and his bike in
// the room the carousel leaves at its left. The carousel keeps its size by
// the screen's height, so a narrower window leaves a narrower room: a wider
// view moved off the screen's centre shrinks the 16:9 picture until the rider
// fits between the left edge and the carousel, keeping the gap he has to the
// carousel at 16:9, and keeps the picture's bottom edge on the screen's.
struct ChooserFrame
{
    double fieldOfView = 30.0;
    double shift[2] = {0.0, 0.0}; // clip space
};

ChooserFrame chooserFrame(const GameData& g)
{
    constexpr double kFramedAspect = 16.0 / 9.0;
    // The carousel's clip box covers 2.83 of its 0.35 H spacings from the right edge.
    constexpr double kCarouselWidth = 2.83 * 0.35;
    // Across the 16:9 picture, in screen heights from its left edge, where
    // the riders and their bikes begin and end.
    constexpr double kRiderLeft = 0.127;
    constexpr double kRiderRight = 0.777;
    constexpr double kCarouselGap = kFramedAspect - kCarouselWidth - kRiderRight;
    constexpr double kEdgeGap = 0.02;
    // Near a square window the carousel leaves him no room at all; the
    // view stops widening there.
    constexpr double kLeastScale = 0.2;
    ChooserFrame f;
    const double aspect =
        g.screen_max_y > 0 ? double(g.screen_max_x) / double(g.screen_max_y) : kFramedAspect;
    if (!(aspect < kFramedAspect))
        return f;
    const double room = aspect - kCarouselWidth - kCarouselGap; // where his right side may go
    const double scale = std::clamp((room - kEdgeGap) / (kRiderRight - kRiderLeft), kLeastScale, 1.0);
    const double left = std::min(0.0, room - scale * kRiderRight); // the picture's left edge
    f.fieldOfView = std::atan(std::tan(f.fieldOfView * kPi / 360.0) / scale) * 360.0 / kPi;
    f.shift[0] = (2.0 * left + scale * kFramedAspect) / aspect - 1.0;
    f.shift[1] = scale - 1.0;
    return f;
}

// In the menu: the chooser's frame while it is open, the menu's centred 55
// degrees while it is closed, blended over the camera change.
void applyChooserFrame(const GameData& g, double t, View& v)
{
    const ChooserFrame chooser = chooserFrame(g);
    const ChooserFrame menu{55.0, {0.0, 0.0}};
    const ChooserFrame& rest = g.character_menu_on ? chooser : menu;
    const ChooserFrame& from = g.character_menu_fading == 0 ? rest : g.character_menu_on ? menu : chooser;
    v.fieldOfView = float(rest.fieldOfView + (from.fieldOfView - rest.fieldOfView) * t);
    for (int i = 0; i < 2; ++i)
        v.shift[i] = rest.shift[i] + (from.shift[i] - rest.shift[i]) * t;
}

// Moves the picture across the screen by the view's shift.
void shiftPicture(xt::Matrix4& projection, const double shift[2])
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 2; ++r)
            projection.m[4 * c + r] += float(shift[r]) * projection.m[4 * c + 3];
}

point eased(point from, double tx, double ty)
{
    return point{from.x + (tx - from.x) / 2.5, from.y + (ty - from.y) / 2.5};
}

point worldPoint(const b2Body* body)
{
    const b2Vec2 p = body->GetPosition();
    return point{-double(p.y), double(p.x)};
}

// While the crash plate shows, the camera keeps the bike in view beside the
// rider: it looks at the rider as long as the bike is in the picture, else
// moves over toward the bike and then draws back until both fit.
struct CrashFrame
{
    bool on = false;
    point target;       // the camera point to ease toward
    double scale = 1.0; // on the eye's distance
};

CrashFrame crashFrame(const GameData& g, double t, float fov)
{
    CrashFrame f;
    if (!g.isCrashed || !g.driverCreated || g.ragdollBody == nullptr || g.mainBody == nullptr ||
        g.isFinished || g.camera_mode ||
        (g.game_state != GameState::Race && g.game_state != GameState::Paused))
        return f;
    f.on = true;
    const point rider = worldPoint(g.ragdollBody);
    const point bike = worldPoint(g.mainBody);
    // The look-at point's offset from the camera point, and the eye's distance from it.
    const double ox = (kCrashLook.rest.x + (kCrashLook.from.x - kCrashLook.rest.x) * t) / 100.0;
    const double oy = (kCrashLook.rest.y + (kCrashLook.from.y - kCrashLook.rest.y) * t) / 100.0;
    double d = 0.0;
    const double rest[3] = {kCrashEye.rest.x - kCrashLook.rest.x, kCrashEye.rest.y - kCrashLook.rest.y,
                            kCrashEye.rest.z - kCrashLook.rest.z};
    const double from[3] = {kCrashEye.from.x - kCrashLook.from.x, kCrashEye.from.y - kCrashLook.from.y,
                            kCrashEye.from.z - kCrashLook.from.z};
    for (int i = 0; i < 3; ++i)
    {
        const double v = (rest[i] + (from[i] - rest[i]) * t) / 100.0;
        d += v * v;
    }
    d = std::sqrt(d) * (g.iPad ? 4.75 : 3.0);
    // Half the picture about the look-at point, kept well inside for the
    // tilt of the view and the sway; the bodies' own size stays inside too.
    const double aspect = g.screen_max_y > 0 ? double(g.screen_max_x) / double(g.screen_max_y) : 1.0;
    const double halfY = 0.85 * d * std::tan(double(fov) * kPi / 360.0);
    const double halfX = halfY * aspect;
    constexpr double kBodyReach = 0.6;
    const double spanX = std::fabs(bike.x - rider.x) / 2 + kBodyReach;
    const double spanY = std::fabs(bike.y - rider.y) / 2 + kBodyReach;
    f.scale = std::max({1.0, spanX / halfX, spanY / halfY});
    const auto centre = [&](double r, double b, double offset, double half)
    {
        const double room = half * f.scale - kBodyReach;
        return std::clamp(r + offset, std::max(r, b) - room, std::min(r, b) + room);
    };
    f.target = point{centre(rider.x, bike.x, ox, halfX) - ox, centre(rider.y, bike.y, oy, halfY) - oy};
    return f;
}

point cameraPoint(const GameData& g, const CrashFrame& crash)
{
    switch (g.game_state)
    {
    case GameState::MainMenu:
    case GameState::UserLevels:
        return g.le_cam_pos;
    case GameState::LevelEditor:
    case GameState::EditorMenu:
        return eased(g.actual_cam_pos, g.le_cam_pos.x, g.le_cam_pos.y);
    case GameState::ReplayViewing:
    {
        const replay_position_frame f = g.getReplayFrame(g.game_frame_count);
        if (g.game_frame_count == 0)
            return point{f.bike_body_pos.x, f.bike_body_pos.y};
        return eased(g.actual_cam_pos, f.bike_body_pos.x, f.bike_body_pos.y);
    }
    default:
        break;
    }
    double tx = 0.0, ty = 0.0;
    if (crash.on)
    {
        tx = crash.target.x;
        ty = crash.target.y;
    }
    else if (g.isCrashed && g.driverCreated && g.ragdollBody != nullptr)
    {
        const b2Vec2 p = g.ragdollBody->GetPosition();
        tx = -double(p.y);
        ty = double(p.x);
    }
    else if (g.player != nullptr)
    {
        tx = -double(g.player->pos_y);
        ty = double(g.player->pos_x) - (g.push_cam ? 0.1 * double(g.push_cam_timer) : 0.0);
    }
    return eased(g.actual_cam_pos, tx, ty);
}

void blendPoint(double out[3], point at, const OffsetPair& o, double t)
{
    out[0] = at.x + o.rest.x / 100.0;
    out[1] = at.y + o.rest.y / 100.0;
    out[2] = o.rest.z / 100.0;
    const double to[3] = {at.x + o.from.x / 100.0, at.y + o.from.y / 100.0, o.from.z / 100.0};
    for (int i = 0; i < 3; ++i)
        out[i] += t * (to[i] - out[i]);
}

void toFloats(float out[3], const double in[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = float(in[i]);
}

} // namespace

double blendFactor(const GameData& g)
{
    if (!(g.le_cam_change_timer > 0.0f) || !(g.le_cam_change_duration > 0.0f))
        return 0.0;
    return (1.0 +
            std::sin(kPi * double(g.le_cam_change_timer) / double(g.le_cam_change_duration) - kPi / 2.0)) /
           2.0;
}

View computeView(const GameData& g)
{
    View v;
    const double t = blendFactor(g);
    if (inMenu(g))
        applyChooserFrame(g, t, v);
    else
        v.fieldOfView = (g.isCrashed || g.le_cam_type == 0) ? 55.0f : 20.0f;
    const CrashFrame crash = crashFrame(g, t, v.fieldOfView);
    v.position = cameraPoint(g, crash);
    blendPoint(v.eye, v.position, eyeOffsets(g), t);
    blendPoint(v.look, v.position, lookOffsets(g), t);
    if (!g.camera_mode && g.iPad && g.game_state != GameState::MainMenu &&
        g.game_state != GameState::UserLevels)
    {
        const double shift = g.isCrashed ? 2.3 * t : 2.3;
        v.eye[0] += shift;
        v.look[0] += shift;
    }
    if (g.game_state == GameState::Race || g.game_state == GameState::Paused)
    {
        const double f = g.ianimator != nullptr ? double(g.ianimator->getFrame()) : 0.0;
        v.look[0] += std::sin(f / 50.0) * 1.213 * 0.04;
        v.look[1] += std::sin(f / 50.0) * 0.932 * 0.04;
    }
    const double k = (g.iPad ? 4.75 : 3.0) * crash.scale;
    for (int i = 0; i < 3; ++i)
        v.eye[i] = v.look[i] + (v.eye[i] - v.look[i]) * k;
    return v;
}

void tickPushTimer(GameData& g)
{
    if (g.push_cam_timer > 0.0f)
    {
        g.push_cam_timer -= 0.25f;
        if (g.push_cam_timer < 0.0f)
        {
            g.push_cam_timer = 0.0f;
            g.push_cam_timer_full = 0.0f;
            g.push_cam = false;
        }
    }
    else
    {
        g.push_cam = false;
    }
}

void tickChangeTimer(GameData& g)
{
    if (g.le_cam_change_timer > 0.0f)
        g.le_cam_change_timer -= 1.0f;
}

namespace
{

// The selected element's on-screen marker, projected through last frame's
// view and this frame's projection. Touch points are doubled on a high
// density screen.
void placeSelectionMarker(GameData& g)
{
    if (g.camera_mode || g.le_selected_element < 0 || g.le_selected_element >= g.propCount)
        return;
    const myElement* e = g.getElement(g.le_selected_element);
    if (e == nullptr || g.m_unrotated_view == nullptr || g.m_unrotated_plane_projection == nullptr)
        return;
    const float at[3] = {e->translation.x / 100.0f, e->translation.y / 100.0f, 0.0f};
    point marker = worldToTouch(at);
    if (g.iRetina)
        marker = point{marker.x * 2.0, marker.y * 2.0};
    g.le_selected_element_position = marker;
}

} // namespace

void updateCamera(GameData& g, EngineContext& ctx)
{
    switch (g.game_state)
    {
    case GameState::MainMenu:
    case GameState::Race:
    case GameState::Paused:
    case GameState::ReplayViewing:
    case GameState::LevelEditor:
    case GameState::EditorMenu:
    case GameState::UserLevels:
        break;
    default:
        return;
    }
    const View v = computeView(g);
    g.le_view_angle = v.fieldOfView;
    g.actual_cam_pos = v.position;

    const float aspect = g.screen_max_y > 0 ? float(g.screen_max_x) / float(g.screen_max_y) : 1.0f;
    xt::Matrix4 projection = xt::perspectiveMatrix(g.le_view_angle, aspect, 1.0f, 550.0f, 1.0f, 1.0f);
    shiftPicture(projection, v.shift);
    std::memcpy(ctx.projection, projection.data(), sizeof ctx.projection);
    xt::Matrix4 plane = mat4Perspective(g.le_view_angle, aspect, 1.0f, 550.0f, 1.0f, 1.0f);
    shiftPicture(plane, v.shift);
    if (g.m_unrotated_plane_projection != nullptr)
        mat4Copy(g.m_unrotated_plane_projection, plane.data());
    placeSelectionMarker(g);

    float eye[3], look[3];
    toFloats(eye, v.eye);
    toFloats(look, v.look);
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const xt::Matrix4 view = mat4LookAt(eye, look, up);
    const xt::Matrix4 scale = mat4Scale(0.01f);
    if (g.m_unrotated_view != nullptr)
        mat4Copy(g.m_unrotated_view, view.data());
    if (g.m_view_unscaled != nullptr)
        mat4Copy(g.m_view_unscaled, view.data());
    if (g.m_view != nullptr)
    {
        mat4Copy(g.m_view, view.data());
        mat4Multiply(g.m_view, scale.data());
    }

    const float eyeL[3] = {eye[0] + 10.0f, eye[1] + 10.0f, eye[2]};
    if (ctx.light != nullptr)
    {
        for (int i = 0; i < 3; ++i)
        {
            ctx.light->position[i] = eyeL[i];
            ctx.light->direction[i] = eyeL[i] - look[i];
        }
    }
    xt::Matrix4 lightView = mat4LookAt(eyeL, look, up);
    mat4Multiply(lightView.data(), scale.data());
    std::memcpy(ctx.lightView, lightView.data(), sizeof ctx.lightView);
}

void updateVisibleCorners(GameData& g)
{
    if (!showsLevel(g.game_state))
        return;
    const double tmx = g.touch_max_x;
    const double tmy = g.touch_max_y;
    if (g.isCrashed)
    {
        g.screen_tl = touchToWorld(-348.0, -330.0);
        g.screen_bl = touchToWorld(tmx + 300.0, -330.0);
        g.screen_tr = touchToWorld(-348.0, tmy + 660.0);
        g.screen_br = touchToWorld(tmx + 300.0, tmy + 660.0);
    }
    else
    {
        g.screen_tl = touchToWorld(-140.0, -300.0);
        g.screen_bl = touchToWorld(tmx + 80.0, -300.0);
        g.screen_tr = touchToWorld(-140.0, tmy + 40.0);
        g.screen_br = touchToWorld(tmx + 80.0, tmy + 40.0);
    }
}

} // namespace camera
