// The level editor closed into its menu, saved and rebuilt after a restart
// from the prop catalogue's templates.

#include "SnapshotFixture.h"

namespace snapshottest
{
namespace
{

// Runs the editor's round trip: register the templates, place elements, save, restart, register
// again and load. The second registration is needed because a restored element takes its name,
// outline and tag from its type's template.
class EditorSnapshot : public SnapshotTest
{
  protected:
    // The catalogue the start-up registers before the snapshot is read:
    // crates, both checkpoint kinds and coins, with outlines, and the markers.
    void registerCatalogue()
    {
        GameData& g = game();
        const int32_t types[] = {20, 11, 58, 15};
        const int32_t tags[] = {10, 6, 6, 7};
        // The order of the types is relied on by place(), which picks templates by index 0 to 3.
        for (int i = 0; i < 4; ++i)
        {
            le_object& o = g.le_objects[g.le_objects_count++];
            o.uid = types[i];
            o.user_data = tags[i];
            o.element.name = "le_template_" + std::to_string(types[i]);
            o.element.type = types[i];
            // The radius differs per template, 40 to 43, so a restored element shows which
            // template it was made from.
            o.element.bs_radius = 40.0f + float(i);
            o.element.dynamic = types[i] == 20;
            o.element.can_change_texture = types[i] == 20;
            o.element.edge_count = 1;
            o.element.initEdge(4);
            o.element.setEdge(0, 1.0f, 2.0f, 3.0f, 4.0f);
        }
        // The markers are owned through these raw pointers, so old ones are freed before new ones
        // are stored; deleting null does nothing.
        delete g.le_start;
        delete g.le_finish;
        g.le_start = new myElement();
        g.le_start->name = "le_start";
        g.le_finish = new myElement();
        g.le_finish->name = "le_finish";
    }

    myElement* place(int32_t type, float x, float y, float angle, int32_t texture = 0, bool mirrored = false)
    {
        GameData& g = game();
        // Types 7 and 8 use the markers, and types other than 20, 11 and 58 fall through to the
        // coin template at index 3.
        const myElement* tpl = type == 7   ? g.le_start
                               : type == 8 ? g.le_finish
                                           : &g.le_objects[type == 20   ? 0
                                                           : type == 11 ? 1
                                                           : type == 58 ? 2
                                                                        : 3]
                                                  .element;
        auto* e = new myElement(*tpl);
        // Set after the copy because the marker templates carry no type of their own here.
        e->type = type;
        e->translation = {x, y, 5.0f};
        e->angle = angle;
        e->texture_id = texture;
        e->mirrored = mirrored;
        g.addElement(e);
        return e;
    }
};

TEST_F(EditorSnapshot, ThreeHundredElementsComeBackWithFreshUidsAndBothCheckpointKinds)
{
    GameData& g = game();
    registerCatalogue();
    // The placing order fixes the indices checked later: markers at 0 and 1, crates at 2 to 295,
    // checkpoints at 296 to 298 and the coin at 299.
    place(7, 100.0f, 50.0f, 10.0f);
    place(8, 9000.0f, 75.0f, -5.0f);
    for (int32_t i = 0; i < 294; ++i)
        place(20, 200.0f + 10.0f * float(i), 30.0f, float(i), i % 5, i % 2 == 1);
    place(11, 4000.0f, 60.0f, 0.0f);
    place(58, 2000.0f, 60.0f, 15.0f);
    place(11, 3000.0f, 60.0f, 0.0f);
    place(15, 500.0f, 90.0f, 0.0f);
    // Uids as editing leaves them: with gaps.
    for (int32_t i = 0; i < g.propCount; ++i)
        g.elements[i]->uid = 1000 + 7 * i;
    ASSERT_EQ(g.propCount, 300);
    g.levelName = "Long Jumps";
    g.level_theme = 5;
    g.levelDifficulty = 2;
    g.actual_les = 3;
    g.actual_luid = 405;
    g.le_cam_from_off_y = 12.5f;
    g.le_view_angle = 45.0f;
    g.le_cam_pos = point{3.5, -1.25};
    g.game_state = GameState::EditorMenu;
    saveGameState(g);

    restart();
    registerCatalogue();
    // Set to a value other than the one theme 5 uses, so the -3 found later must come from the
    // load.
    game().myWorld->SetGravity(b2Vec2(-9.81f, 0.0f));
    loadGameState(game(), EngineContext::instance(), services);
    GameData& r = game();

    ASSERT_EQ(r.game_state, GameState::EditorMenu);
    ASSERT_EQ(r.propCount, 300);
    EXPECT_TRUE(r.le_can_edit);
    EXPECT_EQ(r.levelName, "Long Jumps");
    EXPECT_EQ(r.actual_level_name, "Long Jumps");
    EXPECT_EQ(shownLevelName, "Long Jumps");
    EXPECT_EQ(r.actual_les, 3);
    EXPECT_EQ(r.actual_luid, 405);
    EXPECT_EQ(r.levelDifficulty, 2);
    EXPECT_EQ(r.le_cam_from_off_y, 12.5f);
    EXPECT_EQ(r.le_view_angle, 45.0f);
    EXPECT_EQ(r.le_cam_pos.y, -1.25);
    EXPECT_EQ(r.myWorld->GetGravity().x, -3.0f); // theme 5

    for (int32_t i = 0; i < r.propCount; ++i)
        EXPECT_EQ(r.elements[i]->uid, i + 1) << "uids are given afresh";
    // The crate placed with i = 7: x = 200 + 70 = 270, angle 7, texture 7 % 5 = 2, and mirrored
    // because 7 is odd.
    const myElement* crate = r.elements[2 + 7];
    EXPECT_EQ(crate->type, 20);
    EXPECT_EQ(crate->translation.x, 270.0f);
    EXPECT_EQ(crate->translation.z, 5.0f);
    EXPECT_EQ(crate->angle, 7.0f);
    EXPECT_EQ(crate->texture_id, 2);
    EXPECT_TRUE(crate->mirrored);
    EXPECT_EQ(crate->name, "le_template_20");
    EXPECT_EQ(crate->user_data, 10);
    EXPECT_EQ(crate->bs_radius, 40.0f);
    // The template's outline turned into the physics frame.
    ASSERT_EQ(crate->edge_count, 1);
    // The template's segment runs from (1, 2) to (3, 4). In this mirrored crate its start becomes
    // (-2, -1) and its end has y = -3.
    EXPECT_EQ(crate->getEdge(0), -2.0f);
    EXPECT_EQ(crate->getEdge(1), -1.0f);
    EXPECT_EQ(crate->getEdge(3), -3.0f);
    EXPECT_EQ(r.le_objects[0].current_count, 294);

    // The marker templates above set no tag, so 4 and 5 are given by the load.
    EXPECT_EQ(r.elements[0]->user_data, 4);
    EXPECT_EQ(r.elements[1]->user_data, 5);
    // Render units become metres: 100 gives 1.0, 9000 gives 90.0 and 75 gives 0.75.
    EXPECT_DOUBLE_EQ(r.level_start.x, 1.0);
    EXPECT_EQ(r.level_start_angle, 10.0f);
    EXPECT_DOUBLE_EQ(r.level_finish.x, 90.0);
    EXPECT_DOUBLE_EQ(r.level_finish.y, 0.75);

    // Three checkpoints of both kinds, ordered along x, with the new uids.
    ASSERT_EQ(r.checkpoint_count, 3);
    // They were placed at x = 4000, 2000 and 3000 and got uids 297, 298 and 299. Sorted by x the
    // uids read 298, 299, 297, so prop_id must follow its checkpoint through the sort.
    EXPECT_EQ(r.checkpoints[0].type, 58);
    EXPECT_EQ(r.checkpoints[0].prop_id, 298);
    EXPECT_DOUBLE_EQ(r.checkpoints[0].position.x, 20.0);
    EXPECT_EQ(r.checkpoints[1].prop_id, 299);
    EXPECT_EQ(r.checkpoints[2].prop_id, 297);
    EXPECT_EQ(r.checkpoints[2].type, 11);
    EXPECT_EQ(r.elements[299]->type, 15);
}

TEST_F(EditorSnapshot, ElementOfATypeTheCatalogueLacksIsSkipped)
{
    GameData& g = game();
    registerCatalogue();
    place(7, 0.0f, 100.0f, 0.0f);
    place(20, 300.0f, 100.0f, 0.0f);
    place(8, 1500.0f, 100.0f, 0.0f);
    g.game_state = GameState::EditorMenu;
    saveGameState(g);
    // Written through the store itself, so the signature still fits and the unknown type alone is
    // put to the test. Index 1 is the crate.
    store->setInteger("es1.type", 77); // signed, but no such kind of prop
    store->synchronize();

    restart();
    registerCatalogue();
    loadGameState(game(), EngineContext::instance(), services);
    ASSERT_EQ(game().game_state, GameState::EditorMenu);
    // The skipped element leaves no gap: the finish marker moves up from index 2 to 1.
    ASSERT_EQ(game().propCount, 2);
    EXPECT_EQ(game().elements[0]->type, 7);
    EXPECT_EQ(game().elements[1]->type, 8);
}

} // namespace
} // namespace snapshottest
