// The bundle's own checkpoint gates in the editor's palette, on Mesa at
// 320 x 240: each gate is drawn whole, as large as its entry's band allows
// and not spilling far out of it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../OverlayGlFixture.h"
#include "render/ModelImport.h"
#include "render/RenderContextData.h"
#include "support/BuiltBundle.h"
#include "ui/editor/EditorScreen.h"
#include "world/ElementTemplate.h"
#include "xt/resources/PodScene.h"

namespace
{

class EditorPaletteGateGl : public uitest::OverlayGlTest
{
  protected:
    static float S() { return float(uitest::kHeight) / 768.0f; }
    static float bandCentre() { return float(int32_t(uitest::kHeight - 45.0f * S())); }

    // The gate of the file as the palette's only entry, drawn once; the
    // corners (pixels, y up) of every vertex of its drawn nodes.
    void drawGate(int32_t type, const std::string& file, float& left, float& right, float& bottom, float& top)
    {
        PodScene pod;
        ASSERT_TRUE(pod.readFromFile((support::builtBundle() + file).c_str())) << file;
        RenderModel model;
        ASSERT_TRUE(convertPodModel(&model, pod));
        std::unique_ptr<myElement> tpl(elementFromPodScene(pod, nullptr, true));
        ASSERT_GT(tpl->bs_radius, 0.0f);
        engine->objectModels[type] = &model;
        GameData& g = game();
        g.game_state = GameState::LevelEditor;
        g.le_objects_count = 0;
        le_object& o = g.le_objects[g.le_objects_count++];
        o.uid = type;
        o.visible = true;
        o.element.type = type;
        o.element.bs_radius = tpl->bs_radius;
        o.element.can_change_texture = false;

        std::vector<DrawRecord> records;
        const OverlayMetrics& m = overlayMetrics();
        in2D(
            [&]
            {
                const editor::HudPlan plan =
                    editor::planEditorHud(g, *engine, m.width, m.height, m.uiScale, INT_MIN, 0);
                editor::drawPalette(g, *engine, plan, m.uiScale, m.lineHeight);
                for (const DrawQueue* q : {&render->data().opaqueQueue, &render->data().blendedQueue})
                    for (uint32_t i : q->order)
                        records.push_back(q->records[i]);
            });
        engine->objectModels[type] = nullptr;

        left = bottom = 1e9f;
        right = top = -1e9f;
        int32_t drawn = 0;
        for (uint32_t n = 0; n < pod.numMeshNodes; ++n)
        {
            if (pod.nodes[n].name.rfind("lee_", 0) == 0)
                continue;
            // The node's own draw, at depth 30; its silhouette lies behind at 10.
            const DrawRecord* main = nullptr;
            for (const DrawRecord& r : records)
                if (r.geometry == model.geometries[int32_t(n)] && std::fabs(r.modelMatrix[14] - 30.0f) < 1.0f)
                    main = &r;
            ASSERT_NE(main, nullptr) << pod.nodes[n].name;
            ++drawn;
            const SPODMesh& mesh = pod.meshes[size_t(pod.nodes[n].nIdx)];
            const float* k = main->modelMatrix;
            for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
            {
                float p[3];
                std::memcpy(p, podVertexElement(mesh, mesh.sVertex, v), sizeof p);
                const float x = k[0] * p[0] + k[4] * p[1] + k[8] * p[2] + k[12];
                const float y = k[1] * p[0] + k[5] * p[1] + k[9] * p[2] + k[13];
                left = std::min(left, x), right = std::max(right, x);
                bottom = std::min(bottom, y), top = std::max(top, y);
            }
        }
        EXPECT_GE(drawn, 4) << "the post, the bar and both lights";
    }
};

TEST_F(EditorPaletteGateGl, EachGateFillsItsBandWithoutLeavingIt)
{
    const float band = 90.0f * S();
    for (const auto& [type, file] :
         {std::pair<int32_t, const char*>{11, "Constant/le_checkpoint_animated_01.pod"},
          {58, "Constant/le_checkpoint_animated_02.pod"}})
    {
        SCOPED_TRACE(file);
        float left = 0, right = 0, bottom = 0, top = 0;
        drawGate(type, file, left, right, bottom, top);
        if (HasFatalFailure())
            return;
        // Large enough to read as a gate, no taller than the band.
        EXPECT_GT(top - bottom, 0.5f * band);
        EXPECT_LE(top - bottom, band);
        // Inside the band, give or take a tenth of it where the gate stands low.
        EXPECT_LE(top, bandCentre() + band / 2);
        EXPECT_GE(bottom, bandCentre() - band / 2 - band / 10);
        // Within the palette's backing strip, 0.12 of the height wide.
        EXPECT_GE(left, 0.0f);
        EXPECT_LE(right, 0.12f * float(uitest::kHeight));
    }
}

} // namespace
