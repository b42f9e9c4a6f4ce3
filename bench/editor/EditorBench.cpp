// The editor's two hot paths on a level of 4,000 elements made from the
// generated bundle's catalogue and models: a press that picks the element
// under the finger (every triangle of every element in reach is projected),
// and one frame of moving an element with snapping on, whose neighbour snap
// compares its outline with every other element's.
//
// Two levels: "spread" lays the elements along 400 m of track as a level
// would, the camera seeing a tenth of them; "crowded" puts all 4,000 within
// the 20 m the camera sees, the worst case of both paths.

#include <benchmark/benchmark.h>

#include <climits>
#include <memory>
#include <random>
#include <vector>

#include "game/FrameDriver.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "ui/InputDispatch.h"
#include "ui/editor/EditorPicking.h"
#include "world/LevelFile.h"
#include "world/PropCatalogue.h"
#include "xt/base/Mat4.h"
#include "xt/resources/PodScene.h"

namespace
{

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kElements = 4000;

struct EditorLevel
{
    explicit EditorLevel(double length)
    {
        GameData::resetForTests();
        EngineContext::destroy();
        GameData& g = GameData::instance();
        g.iRetina = true;
        g.screen_max_x = g.touch_max_x = kWidth;
        g.screen_max_y = g.touch_max_y = kHeight;
        g.setStartValues();
        g.game_state = GameState::LevelEditor;
        g.le_cam_type = 1;
        g.le_snap_on = true;
        g.save_slots[0] = save_slot_info::empty();
        g.save_slots[0].used = true;
        g.save_slots_count = 1;
        EngineContext& engine = EngineContext::create();
        engine.resourcePath.assign(ZANDREL_BUILT_BUNDLE "/");
        registerLeObjects(g, podModelLoaders(engine));
        for (const PropCatalogueRow& row : propCatalogueRows())
        {
            auto pod = std::make_unique<PodScene>();
            const std::string path =
                std::string(ZANDREL_BUILT_BUNDLE "/") + propModelPath(row, g.iPad, g.iRetina);
            if (pod->readFromFile(path.c_str()))
            {
                engine.objectPods[row.type] = pod.get();
                pods.push_back(std::move(pod));
            }
        }

        // The palette's kinds in turn, at random places, angles and mirrors.
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> along(-0.5f * float(length), 0.5f * float(length));
        std::uniform_real_distribution<float> up(0.0f, 8.0f);
        std::uniform_real_distribution<float> turn(0.0f, 360.0f);
        const int32_t kinds = getVisibleObjectsCount(g);
        for (int32_t i = 0; i < kElements; ++i)
        {
            const le_object entry = getVisibleLeObject(g, i % kinds);
            std::unique_ptr<myElement> e =
                placeElement(entry.element, entry.uid, 100.0f * along(rng), 100.0f * up(rng), turn(rng), 0,
                             i % 3 == 0, entry.user_data);
            e->visible = std::abs(e->translation.x) < 2500.0f; // what the camera's neighbourhood shows
            g.addElement(e.release());
        }

        const float eye[3] = {0, 3, 10}, centre[3] = {0, 3, 0}, upAxis[3] = {0, 1, 0};
        const xt::Matrix4 p = mat4Perspective(60, float(kWidth) / float(kHeight), 1, 550, 1, 1);
        const xt::Matrix4 v = mat4LookAt(eye, centre, upAxis);
        mat4Copy(g.m_unrotated_plane_projection, p.m);
        mat4Copy(g.m_unrotated_view, v.m);
        mat4Copy(g.m_view_unscaled, v.m);
    }
    ~EditorLevel()
    {
        GameData::instance().clearElements();
        EngineContext::destroy();
        GameData::resetForTests();
    }

    std::vector<std::unique_ptr<PodScene>> pods;
};

// Presses at a few places across the screen in turn, or (miss) along the
// top edge above the elements, where nothing is hit and no hit can cut the
// search short.
void pick(benchmark::State& state, double length, bool miss = false)
{
    EditorLevel level(length);
    const GameData& g = GameData::instance();
    int32_t picked = 0;
    int32_t i = 0;
    for (auto _ : state)
    {
        // A few places across the screen in turn.
        const double x = 200.0 + 220.0 * (i % 5), y = miss ? 715.0 : 150.0 + 100.0 * (i % 4);
        ++i;
        const int32_t k = editor::pickElement(g, *EngineContext::instance(), x, y, 14.0);
        picked += k >= 0;
        benchmark::DoNotOptimize(k);
    }
    state.counters["picked_share"] = double(picked) / double(i);
}

// One move frame through the drag branch: the element follows the finger,
// its snap is worked out against every neighbour, checkpoints are re-cut.
void moveFrame(benchmark::State& state, double length)
{
    EditorLevel level(length);
    GameData& g = GameData::instance();
    g.le_selected_element = 5;
    myElement& e = *g.getElement(5);
    e.translation = {0.0f, 200.0f, e.translation.z};
    e.visible = true;
    const float at[3] = {0.0f, 2.0f, 0.0f};
    const point start = worldToTouch(at);
    g.le_selected_element_position = point{2.0 * start.x, 2.0 * start.y};
    g.le_move_prev = start;
    g.le_move_down = true;
    GamePadSnapshot pad;
    int32_t i = 0;
    for (auto _ : state)
    {
        const int32_t dx = (i++ % 2) ? 3 : -3;
        g.menu_touch_prev_x = int32_t(start.x) + dx;
        g.menu_touch_prev_y = kHeight - int32_t(start.y);
        handleDragInput(g, *EngineContext::instance(), pad);
    }
}

void BM_EditorPressSpread(benchmark::State& state)
{
    pick(state, 400.0);
}
void BM_EditorPressCrowded(benchmark::State& state)
{
    pick(state, 20.0);
}
void BM_EditorPressMissSpread(benchmark::State& state)
{
    pick(state, 400.0, true);
}
void BM_EditorPressMissCrowded(benchmark::State& state)
{
    pick(state, 20.0, true);
}
void BM_EditorMoveFrameSpread(benchmark::State& state)
{
    moveFrame(state, 400.0);
}
void BM_EditorMoveFrameCrowded(benchmark::State& state)
{
    moveFrame(state, 20.0);
}
BENCHMARK(BM_EditorPressSpread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorPressCrowded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorPressMissSpread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorPressMissCrowded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorMoveFrameSpread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorMoveFrameCrowded)->Unit(benchmark::kMicrosecond);

} // namespace
