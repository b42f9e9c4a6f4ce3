// The user-levels screen on Mesa with the bundle's own sprites: one save
// slot that cannot be shared yet and one level reached by code, side by side.
#include <algorithm>
#include <cmath>

#include "../OverlayGlFixture.h"
#include "assets/ScreenAssets.h"
#include "assets/SpriteSlots.h"
#include "render/RenderContext.h"
#include "state/GameData.h"
#include "ui/userlevels/UserLevels.h"
#include "xt/gles2/Texture.h"

namespace
{

using uitest::kHeight;
using uitest::Rgba;

int distance(const Rgba& a, const Rgba& b)
{
    return std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) +
           std::abs(int(a[2]) - int(b[2]));
}

class UserLevelsGlTest : public uitest::OverlayGlTest
{
};

TEST_F(UserLevelsGlTest, ASlotAndADownloadedLevelEachShowTheirOwnCard)
{
    GameData& g = game();
    loadLevelCards(*engine, false);
    g.game_state = GameState::UserLevels;
    g.menu_levels_tab = 4;
    g.level_difficulty_buttons_offset = 0.88f;
    g.polaroid_width = float(kHeight) * 0.55f * 0.69f;
    g.le_slots_offset = 0.0f;
    g.save_slots_count = 1;
    g.setSaveSlotFileId(0, 0);
    g.setSaveSlotLevelName(0, "Mine");
    DownloadedLevelEntry e = DownloadedLevelEntry::dictionary();
    e.set("id", sys::PlistValue::integer(1600));
    e.set("ids", sys::PlistValue::string("wxyz"));
    e.set("difficulty", sys::PlistValue::integer(4));
    e.set("name", sys::PlistValue::string("Theirs"));
    g.addLevelToDownloadedList(e);
    initOverlayMetrics(g);
    in2D([&] { drawUserLevels(g, *engine); });

    // Untilted cards: the slot's centre at 1.55 card widths, the downloaded
    // one's at 2.55; the lower buttons' bars 1.9 button heights below the
    // centre, sampled on their left caps, clear of the labels.
    const float pw = g.polaroid_width;
    const float cy = 0.83f * float(kHeight) - 0.5f * pw / 0.69f;
    const float bw = 0.75f * 1.03f * pw;
    const float bh = 0.285f * bw;
    const int slotX = int(1.55f * pw);
    const int downloadedX = int(2.55f * pw);
    const int barY = int(cy - 1.9f * bh);
    const int dx = int(0.42f * bw);
    const Rgba face = at(slotX - int(0.45f * pw), barY); // the card beside the bar
    const Rgba share = at(slotX - dx, barY);
    const Rgba reshare = at(downloadedX - dx, barY);
    EXPECT_GT(distance(reshare, face), 60) << "RESHARE stands out at full strength";
    EXPECT_LT(distance(share, face), distance(reshare, face))
        << "SHARE is dimmed until the level can be shared";

    // Only the downloaded card has the edit icon, at the middle of its top edge.
    const int iconY = int(cy + 0.5f * 1.03f * pw / 0.69f + 2.0f);
    int strongest = 0; // the icon's face, wherever its highlights fall
    for (int y = iconY - 8; y <= iconY + 8; ++y)
        for (int x = -8; x <= 8; ++x)
            strongest = std::max(strongest, distance(at(downloadedX + x, y), at(slotX + x, y)));
    EXPECT_GT(strongest, 300);

    // Approved and given a code, the level can be shared: full strength.
    g.setLevelApproved(0, true);
    g.setSaveSlotLevelUid(0, "B2K9");
    clearTo(0.5f);
    in2D([&] { drawUserLevels(g, *engine); });
    EXPECT_LT(distance(at(slotX - dx, barY), reshare), 12);

    // The row ends after them: the background shows past the third card.
    EXPECT_FALSE(uitest::near(at(int(3.3f * pw), int(cy)), {128, 128, 128, 255}, 8)) << "background drawn";
    EXPECT_LT(distance(at(int(3.3f * pw), int(cy)), at(int(3.3f * pw), int(cy) + 20)), 40);
}

// The top edge of each kind of card as it is drawn, with the bundle's own
// tags and icons, on a wide and on a square screen: each tag lies whole
// between the icons and on the card, at the size its words were drawn for,
// at the height the icons straddle the edge.
TEST_F(UserLevelsGlTest, EachCardsTagReadsWholeBesideItsIcons)
{
    GameData& g = game();
    loadLevelCards(*engine, false);
    RenderContext& rc = *engine->renderContext;
    const struct
    {
        int32_t w, h;
    } screens[] = {{1280, 720}, {1024, 768}};
    for (const auto& screen : screens)
        for (UserCardKind kind : {UserCardKind::Slot, UserCardKind::Downloaded})
        {
            const bool own = kind == UserCardKind::Slot;
            SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h) +
                         (own ? " MINE" : " DOWNLOADED"));
            g.screen_max_x = screen.w;
            g.screen_max_y = screen.h;
            g.polaroid_width = float(screen.h) * 0.55f * 0.69f;
            const UserLevelsLayout l = userLevelsLayout(g, *engine);
            const CardTop t = cardTop(l, *engine, kind);
            const TextureEntry* tag = engine->uiSprites[own ? sprites::slot("Card-Tag-MyLevel.png")
                                                            : sprites::slot("Card-Tag-Downloaded.png")];
            ASSERT_NE(tag, nullptr);
            EXPECT_FLOAT_EQ(t.tag.w, l.S * float(tag->width)) << "drawn at its own size";
            EXPECT_FLOAT_EQ(t.tag.h, l.S * float(tag->height));
            const float top = 0.5f * 1.03f * l.PS;
            EXPECT_FLOAT_EQ(t.tag.y, 1.01f * top);

            // The icons keep their places astride the card's top right and middle.
            const float d = t.remove.w;
            EXPECT_FLOAT_EQ(t.remove.x, 0.5f * 1.03f * l.pw - 0.7f * d);
            EXPECT_FLOAT_EQ(t.remove.y, 0.3f * d + top);
            EXPECT_LE(t.tag.x + t.tag.w, t.remove.x) << "the delete icon leaves the tag whole";
            EXPECT_GE(t.tag.x, -0.5f * 1.03f * l.pw) << "on the card";
            if (own)
            {
                EXPECT_EQ(t.edit.w, 0.0f);
                // Clear of a three-figure card number at the top left.
                rc.setTextScale(1.2f * l.LH);
                EXPECT_GT(t.tag.x, -0.45f * l.pw + rc.literalTextWidth("100"));
            }
            else
            {
                EXPECT_FLOAT_EQ(t.edit.x, -t.edit.w / 2.0f);
                EXPECT_GT(t.edit.w, 0.0f);
                EXPECT_GE(t.tag.x, t.edit.x + t.edit.w) << "the edit icon leaves the tag whole";
            }
        }
}

} // namespace
