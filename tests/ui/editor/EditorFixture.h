// The editor on a 1280 x 720 screen (one pixel a touch unit) with the camera
// 10 m in front of the level, a small palette of hand-made kinds, flat
// square pick models and sized tool sprites; touches go through the real
// input handlers at world points or screen points. No GL.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "assets/SpriteSlots.h"
#include "game/FrameDriver.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "support/GameStateTest.h"
#include "ui/InputDispatch.h"
#include "xt/base/Mat4.h"
#include "xt/gles2/Texture.h"
#include "xt/resources/PodWriter.h"

namespace editortest
{

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

// Kinds of the test palette, in palette order.
constexpr int32_t kStart = 7;
constexpr int32_t kFinish = 8;
constexpr int32_t kCheckpoint = 11;
constexpr int32_t kCoin = 15;
constexpr int32_t kSign = 16;
constexpr int32_t kBackWall = 27;
constexpr int32_t kBlock = 40;
constexpr int32_t kBox = 42;     // a block, 1 m square
constexpr int32_t kWideRamp = 9; // takes wood and the rocks, not ice
constexpr int32_t kHiddenKind = 7;

// A flat square of half side h (render units) facing the camera.
inline PodMeshData square(float h)
{
    PodMeshData d;
    d.positions = {-h, -h, 0, h, -h, 0, h, h, 0, -h, h, 0};
    d.indices = {0, 1, 2, 0, 2, 3};
    return d;
}

class EditorTest : public support::GameStateTest
{
  protected:
    EditorTest()
    {
        engine = &createEngine();
        GameData& g = game();
        g.screen_max_x = g.touch_max_x = kWidth;
        g.screen_max_y = g.touch_max_y = kHeight;
        g.setStartValues();
        g.game_state = GameState::LevelEditor;
        g.le_cam_type = 1;
        g.le_selected_element = -1;
        g.menu_touch_start_x = g.menu_touch_prev_x = g.menu_touch_end_x = INT_MIN;
        g.menu_touch_start_y = g.menu_touch_prev_y = g.menu_touch_end_y = INT_MIN;
        g.save_slots[0] = save_slot_info::empty();
        g.save_slots[0].used = true;
        g.save_slots[0].save_file_id = 4;
        g.save_slots_count = 1;
        g.actual_les = 0;
        look(0.0f, 2.0f);

        for (int32_t slot = sprites::kEditorFirst; slot < sprites::kNamedCount; ++slot)
            sprite(slot, 100, 60);
        sprite(sprites::slot("button_pause.tga"), 80, 80);
        sprite(sprites::slot("Menu-Item-NotificationBubble.tga"), 40, 40);

        // The palette: a hidden start marker first, as the real catalogue has.
        kind(kStart, false, 0, 40);
        kind(kBox, true, 0, 50);
        kind(kCoin, true, 0, 20);
        kind(kCheckpoint, true, 3, 50);
        kind(kBlock, true, 0, 50);
        kind(kSign, true, 0, 50);
        kind(kBackWall, true, 0, 50);
        kind(kWideRamp, true, 0, 50);
        kind(kFinish, false, 0, 40);
        // The reader takes the markers' templates from here.
        g.le_start = new myElement(g.le_objects[0].element);
        g.le_finish = new myElement(g.le_objects[g.le_objects_count - 1].element);
    }
    ~EditorTest() override
    {
        game().clearElements();
        for (int32_t i = 0; i < EngineContext::kElementTypeCount; ++i)
            engine->objectPods[i] = nullptr;
        for (auto& s : sprites)
            engine->uiSprites[s.first] = nullptr;
    }

    // The camera 10 m in front of (x, y).
    void look(float x, float y)
    {
        GameData& g = game();
        const float eye[3] = {x, y, 10}, centre[3] = {x, y, 0}, up[3] = {0, 1, 0};
        const xt::Matrix4 p = mat4Perspective(60, float(kWidth) / float(kHeight), 1, 550, 1, 1);
        const xt::Matrix4 v = mat4LookAt(eye, centre, up);
        mat4Copy(g.m_unrotated_plane_projection, p.m);
        mat4Copy(g.m_unrotated_view, v.m);
        mat4Copy(g.m_view_unscaled, v.m);
    }

    void sprite(int32_t slot, int32_t w, int32_t h)
    {
        auto e = std::make_unique<TextureEntry>();
        e->width = w;
        e->height = h;
        engine->uiSprites[slot] = e.get();
        sprites.emplace_back(slot, std::move(e));
    }

    // A catalogue kind whose template is a square of half side h with a
    // square outline, and whose pick model is the same square.
    void kind(int32_t type, bool visible, int32_t maxCount, float h)
    {
        GameData& g = game();
        le_object& o = g.le_objects[g.le_objects_count++];
        o.uid = type;
        o.visible = visible;
        o.max_count = maxCount;
        o.user_data = 2;
        o.element.type = type;
        o.element.bs_radius = h * std::sqrt(2.0f);
        o.element.can_change_texture =
            (type >= 40 && type <= 51) || type == kSign || type == kWideRamp || type == kBackWall;
        o.element.name = "le_object_" + std::to_string(type);
        // Stored outlines are in the file's frame: each point (x, y) becomes
        // (-y, -x) when placed, so this is the square (+-h, +-h) in metres.
        const float m = h / 100.0f;
        o.element.edge = {-m, -m, -m, m, -m, m, m, m, m, m, m, -m, m, -m, -m, -m};
        o.element.edge_count = 4;
        pods.push_back(std::make_unique<PodScene>());
        podAddNode(*pods.back(), "box", int32_t(podAddMesh(*pods.back(), square(h), false)), -1);
        engine->objectPods[type] = pods.back().get();
    }

    // An element of a kind at (x, y) metres, as the level reader places it.
    myElement& place(int32_t type, double x, double y, float angle = 0.0f)
    {
        GameData& g = game();
        const le_object* o = nullptr;
        for (int32_t i = 0; i < g.le_objects_count; ++i)
            if (g.le_objects[i].uid == type)
                o = &g.le_objects[i];
        auto* e = new myElement(o->element);
        e->translation = {float(100.0 * x), float(100.0 * y), 0.0f};
        e->angle = angle;
        e->visible = true;
        for (int32_t k = 0; k < e->edge_count * 4; k += 2)
        {
            const float a = e->edge[size_t(k)], b = e->edge[size_t(k) + 1];
            e->edge[size_t(k)] = -b;
            e->edge[size_t(k) + 1] = -a;
        }
        g.addElement(e);
        if (type == kCheckpoint)
            g.addCheckpoint(point{x, y}, angle, e->uid, type);
        return *e;
    }

    // Touch units, y up, of a world point.
    static point screenOf(double x, double y)
    {
        const float p[3] = {float(x), float(y), 0.0f};
        return worldToTouch(p);
    }

    // One touch through the handlers: press at a, drag through the points,
    // release where it ended. Points are touch units, y up.
    void pressAt(point a, bool doubleTap = false)
    {
        GameData& g = game();
        g.menu_touch_start_x = g.menu_touch_prev_x = int32_t(a.x);
        g.menu_touch_start_y = g.menu_touch_prev_y = kHeight - int32_t(a.y);
        g.double_tap = doubleTap;
        handlePressInput(g, *engine, pad);
    }
    void dragTo(point a)
    {
        GameData& g = game();
        g.menu_touch_prev_x = int32_t(a.x);
        g.menu_touch_prev_y = kHeight - int32_t(a.y);
        if (g.le_drag_down || g.le_move_down || g.le_rotate_down)
            handleDragInput(g, *engine, pad);
    }
    void releaseTouch()
    {
        GameData& g = game();
        g.menu_touch_end_x = g.menu_touch_prev_x;
        g.menu_touch_end_y = g.menu_touch_prev_y;
        g.menu_touch_start_x = g.menu_touch_prev_x = INT_MIN;
        handleReleaseInput(g, *engine, pad);
    }
    void tap(point a, bool doubleTap = false)
    {
        pressAt(a, doubleTap);
        releaseTouch();
    }
    // The centre of the n-th palette entry (from 0) on screen.
    static point paletteEntry(int32_t n)
    {
        const double S = kHeight / 768.0;
        return point{40.0 * S, kHeight - (90.0 * n + 45.0) * S};
    }

    std::string levelFile() const { return engine->documentsPath.c_str() + std::string("level_save_4.dat"); }

    EngineContext* engine = nullptr;
    GamePadSnapshot pad;
    std::vector<std::pair<int32_t, std::unique_ptr<TextureEntry>>> sprites;
    std::vector<std::unique_ptr<PodScene>> pods;
};

} // namespace editortest
