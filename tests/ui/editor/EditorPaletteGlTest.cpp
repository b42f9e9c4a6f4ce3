// The palette's entries as the overlay queues them, on Mesa with the bundle's
// atlases and fonts at 320 x 240: where each kind's model stands and how
// large, the checkpoint gates' own node placement, and the count badge with
// its number inside the bubble.
#include <algorithm>
#include <cmath>
#include <vector>

#include "../OverlayGlFixture.h"
#include "render/RenderContextData.h"
#include "ui/TextFit.h"
#include "ui/editor/EditorScreen.h"
#include "xt/gles2/QuadBatcher.h"

namespace
{

constexpr int32_t kBox = 42;
constexpr int32_t kCheckpoint = 11;
constexpr int32_t kSecondCheckpoint = 58;
constexpr float kRadius = 60.0f; // every kind's bounding sphere here

struct Corners
{
    float left, right, bottom, top;
};

class EditorPaletteGl : public uitest::OverlayGlTest
{
  protected:
    void SetUp() override
    {
        OverlayGlTest::SetUp();
        if (HasFatalFailure())
            return;
        game().game_state = GameState::LevelEditor;
        // One model serves every kind: its node carries a placement of its
        // own, 40 units along x at five times the size.
        drawtest::BoxModel& m = typeModel(kBox, "le_block", 10, 10, 10);
        for (int32_t type : {kCheckpoint, kSecondCheckpoint})
            engine->objectModels[type] = &m.model;
        xt::Matrix4& node = m.model.frameMatrices[0][0];
        node = xt::Matrix4::identity();
        node.m[0] = node.m[5] = node.m[10] = 5.0f;
        node.m[12] = 40.0f;
        geometry = m.model.geometries[0];
        kind(kBox, 0, 0);
        kind(kCheckpoint, 3, 0);
        kind(kSecondCheckpoint, 25, 0);
    }

    void kind(int32_t type, int32_t maxCount, int32_t placed)
    {
        le_object& o = game().le_objects[game().le_objects_count++];
        o.uid = type;
        o.visible = true;
        o.max_count = maxCount;
        o.current_count = placed;
        o.element.type = type;
        o.element.bs_radius = kRadius;
        o.element.can_change_texture = true; // drawn with the first material
    }

    static float S() { return float(uitest::kHeight) / 768.0f; }
    // Where entry i's model stands (pixels, y up).
    static float entryX() { return float(int32_t(40.0f * S())); }
    static float entryY(int32_t i)
    {
        return float(int32_t(uitest::kHeight - (90.0f * float(i) + 45.0f) * S()));
    }

    // One palette drawing; the records and glyphs it queued are kept.
    void drawPaletteOnce()
    {
        models.clear();
        badges.clear();
        glyphs.clear();
        const OverlayMetrics& m = overlayMetrics();
        in2D(
            [&]
            {
                const editor::HudPlan plan =
                    editor::planEditorHud(game(), *engine, m.width, m.height, m.uiScale, INT_MIN, 0);
                xt::QuadBatcher& text = *render->data().fonts[0].batcher;
                const int32_t firstGlyphVertex = text.vertexCount;
                editor::drawPalette(game(), *engine, plan, m.uiScale, m.lineHeight);
                for (const DrawQueue* q : {&render->data().opaqueQueue, &render->data().blendedQueue})
                    for (uint32_t i : q->order)
                    {
                        const DrawRecord& r = q->records[i];
                        if (r.geometry == geometry)
                            models.push_back(r);
                        else if (r.quadGeometry)
                            badges.push_back(r);
                    }
                // Each count's glyphs, one box per count in drawing order.
                const auto* v = static_cast<const xt::QuadVertex*>(text.geometry->desc().vertices);
                for (int32_t i = firstGlyphVertex; i < text.vertexCount; ++i)
                    glyphVertices.push_back(v[i]);
            });
        splitGlyphs();
    }
    // Glyph vertices fall into counts by the gap between entries' bands.
    void splitGlyphs()
    {
        for (const xt::QuadVertex& v : glyphVertices)
        {
            if (glyphs.empty() || std::fabs(v.y - glyphs.back().bottom) > 60.0f * S())
                glyphs.push_back({v.x, v.x, v.y, v.y});
            Corners& c = glyphs.back();
            c.left = std::min(c.left, v.x);
            c.right = std::max(c.right, v.x);
            c.bottom = std::min(c.bottom, v.y);
            c.top = std::max(c.top, v.y);
        }
        glyphVertices.clear();
    }

    xt::StaticGeometry* geometry = nullptr;
    std::vector<DrawRecord> models; // the main draw and the silhouette of each entry, in order
    std::vector<DrawRecord> badges;
    std::vector<xt::QuadVertex> glyphVertices;
    std::vector<Corners> glyphs;
};

// Where a record's matrix takes a model-space point.
std::array<float, 3> apply(const DrawRecord& r, float x, float y, float z)
{
    const float* m = r.modelMatrix;
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

float columnLength(const DrawRecord& r)
{
    const float* m = r.modelMatrix;
    return std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
}

TEST_F(EditorPaletteGl, CheckpointGatesTakeTheirNodePlacementAFifthOfTheSizeAndStandLower)
{
    drawPaletteOnce();
    // Each entry: the model at depth 30, then its silhouette at depth 10.
    ASSERT_EQ(models.size(), 6u);
    const float s = 30.0f / kRadius * S();
    struct Expect
    {
        int32_t entry;
        float scale;    // model units to pixels along the model's own x
        float origin_x; // where the mesh origin lands
        float y;
    };
    // An ordinary kind leaves the node's placement out; a gate scales its
    // node's 5 and 40 units along x by a fifth of the kind's own scale, and
    // stands 25 S lower.
    const Expect expects[] = {{0, s, entryX(), entryY(0)},
                              {1, 0.2f * s * 5.0f, entryX() + 0.2f * s * 40.0f, entryY(1) - 25.0f * S()},
                              {2, 0.2f * s * 5.0f, entryX() + 0.2f * s * 40.0f, entryY(2) - 25.0f * S()}};
    for (const Expect& e : expects)
    {
        SCOPED_TRACE(e.entry);
        const DrawRecord& model = models[size_t(2 * e.entry)];
        const DrawRecord& outline = models[size_t(2 * e.entry + 1)];
        const auto at = apply(model, 0, 0, 0);
        EXPECT_NEAR(at[0], e.origin_x, 1e-3f);
        EXPECT_NEAR(at[1], e.y, 1e-3f);
        EXPECT_NEAR(at[2], 30.0f, 1e-3f);
        EXPECT_NEAR(columnLength(model), e.scale, 1e-4f);
        // The silhouette: a tenth larger, at depth 10.
        EXPECT_NEAR(columnLength(outline), 1.1f * e.scale, 1e-4f);
        EXPECT_NEAR(apply(outline, 0, 0, 0)[2], 10.0f, 1e-3f);
    }
}

TEST_F(EditorPaletteGl, BadgesStandOffTheModelAndHoldTheirWholeCount)
{
    drawPaletteOnce();
    const TextureEntry* bubble = engine->uiSprites[sprites::slot("Menu-Item-NotificationBubble.tga")];
    ASSERT_NE(bubble, nullptr);
    const float bw = float(bubble->width) * S(), bh = float(bubble->height) * S();
    // The limited kinds, entries 1 and 2: "3" and "25".
    ASSERT_EQ(badges.size(), 2u);
    ASSERT_EQ(glyphs.size(), 2u);
    const float size = overlayMetrics().lineHeight * 0.7f;
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const float x0 = entryX(), yi = entryY(i + 1);
        // The bubble's top-left corner under the translation (x0, yi, 70).
        const auto corner = apply(badges[size_t(i)], 0, 0, 0);
        EXPECT_NEAR(corner[0], x0 + 0.3f * bw, 1e-3f);
        EXPECT_NEAR(corner[1], yi + 0.8f * bh, 1e-3f);
        EXPECT_NEAR(corner[2], 70.0f, 1e-3f);
        // The count: centred on x0 + 0.75 bw, its line starting 0.65 bh
        // above yi, so its figures' middle lies 0.48 of the text size below
        // that; and wholly inside the bubble.
        const Corners& g = glyphs[size_t(i)];
        EXPECT_NEAR(0.5f * (g.left + g.right), x0 + 0.75f * bw, 1.0f);
        EXPECT_NEAR(0.5f * (g.bottom + g.top), yi + 0.65f * bh - 0.5f * (kGlyphTop + kGlyphBaseline) * size,
                    1.0f);
        EXPECT_GE(g.left, corner[0]);
        EXPECT_LE(g.right, corner[0] + bw);
        EXPECT_LE(g.top, corner[1]);
        EXPECT_GE(g.bottom, corner[1] - bh);
    }
}

} // namespace
