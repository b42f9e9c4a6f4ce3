/*
 * Stores a paused race or the level editor in the signed store and, at start-up, chooses between
 * restoring it, opening a launch link, starting the first level and showing the menu. The restore
 * reads its records into local structures and touches GameData only once they have checked out. A
 * race is rebuilt by loading its level and then laying the saved checkpoints, recording, bodies,
 * counters and prop changes over it, so the load has to come first. The marker "saved" ties the
 * two entry points together: loading reads it once and clears it before acting on it.
 */
#include "world/Snapshot.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audio/SoundSystem.h"
#include "physics/Box2dAdapter.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/FixedString.h"
#include "state/GameData.h"
#include "state/Preferences.h"
#include "state/Random.h"
#include "state/ReplayFiles.h"
#include "state/SaveFailures.h"
#include "sys/SignedStore.h"
#include "world/BikeRig.h"
#include "world/ElementShadowCasters.h"
#include "world/LevelElementSnapshot.h"
#include "world/LevelFile.h"
#include "world/LevelLoadingAssets.h"
#include "world/OnlineLevelServices.h"
#include "world/PropBodies.h"
#include "world/PropCatalogue.h"
#include "world/SnapshotRecord.h"
#include "xt/base/Log.h"

namespace
{

using snapshot::BodyState;

// The diagnostic lines of the start-up carry the operation and its line.
void logLine(int line, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void logLine(int line, const char* fmt, ...)
{
    // The text is formatted into a fixed buffer first, so a message longer than 511 characters is
    // cut rather than overrun.
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    xt::logPrintf("%s line %d $ %s\n", "loadGameState", line, text);
}

bool hasMascot(const GameData& g)
{
    // The answer is handed to the race reader and asked for again when the ragdoll is rebuilt, so
    // player_character must not change between the two.
    return g.player_character == 0 || g.player_character == 1;
}

// A handle may outlive its body when the world was emptied around it, so a
// body or joint is destroyed only when the world still holds it.
bool worldHolds(b2World* world, const b2Body* body)
{
    // Only addresses are compared. The body is not dereferenced, because it may already have been
    // freed.
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        if (b == body)
            return true;
    return false;
}

// Takes the handle by reference so that it ends null whether or not the joint was found. Box2D
// destroys a body's joints along with the body, so after destroyBody a joint handle may already be
// stale, and the search through the world's list keeps it from being destroyed twice.
template <class Joint> void destroyJoint(b2World* world, Joint*& joint)
{
    if (world && joint)
        for (b2Joint* j = world->GetJointList(); j; j = j->GetNext())
            if (j == joint)
            {
                world->DestroyJoint(j);
                // The joint is freed now, so the walk must stop before it asks j for its
                // successor.
                break;
            }
    joint = nullptr;
}

void destroyBody(b2World* world, b2Body*& body)
{
    if (world && body && worldHolds(world, body))
        world->DestroyBody(body);
    // Cleared even when the world no longer held the body, so no stale handle is left behind.
    body = nullptr;
}

// ---- start-up choices ------------------------------------------------------

void saveUserPrefsThrough(GameData& g, const SnapshotServices& s)
{
    if (s.saveUserPrefs)
        s.saveUserPrefs();
    else
        saveUserPrefs(g);
}

// The link is spent before the level is asked for: a failure to arrive
// then asks to check the code.
void openLaunchLink(GameData& g, EngineContext* ctx)
{
    if (ctx)
        openLevelByCode(g, *ctx, g.run_online_id, g.run_online_code, false);
    else
        prepareLevelByCode(g, g.run_online_id, g.run_online_code, false);
}

// Loads nothing itself: it fills the loadlevel_a_ request fields for tab 0, slot 0 and starts a
// fade.
void startFirstLevel(GameData& g, const SnapshotServices& s)
{
    // Cleared before the preferences are saved, so that the save sees the new value and not the
    // first-run one.
    g.first_time_run = false;
    saveUserPrefsThrough(g, s);
    g.menu_levels_tab = 0;
    // Follows the numbering restoreRace uses, tab x 100 + slot + 1: here 0 x 100 + 0 + 1 = 1.
    g.actual_luid = 1;
    g.menu_levels_slot = 0;
    g.online_level = 0;
    g.online_unofficial_level = 0;
    g.actual_level_name = s.getLocalLevelName ? s.getLocalLevelName(0, 0) : std::string();
    const std::string path = s.getFullLevelPath ? s.getFullLevelPath(0, 1) : std::string();
    g.loadlevel_a_file_path = FixedString<256>(path.c_str()).c_str();
    g.loadlevel_a_init_pos = true;
    g.loadlevel_a_add_dynamic_elements = true;
    g.fadeIn(2);
}

void showMainMenu(GameData& g, EngineContext* ctx)
{
    // Without a context the scene and the music are left out, but the state below is still reset
    // and the game still ends up in the menu.
    if (ctx && levelAssetSteps().loadMainMenuScene)
        levelAssetSteps().loadMainMenuScene(*ctx, g.iPad && !g.iRetina);
    g.timer_pause = false;
    g.race_countdown = false;
    g.camera_mode = false;
    g.le_can_edit = false;
    g.physics_debug_menu_on = false;
    g.ingame_debug_menu_on = false;
    g.le_cam_pos = g.menu_pod_center;
    g.le_cam_type = 0;
    g.level_difficulty_buttons_offset = 0.49f;
    if (!g.user_music_on && ctx && ctx->sound)
        ctx->sound->playMusic(ctx->menuMusic, true, false);
    g.game_state = GameState::MainMenu;
}

// ---- editor restore ----------------------------------------------------------

void restoreEditor(GameData& g, EngineContext* ctx, const SnapshotServices& s, const snapshot::Editor& ed)
{
    // The seven floats are packed as the from offset x, y, z, the to offset x, y, z and then the
    // view angle. The order has to match the one they were written in.
    g.le_cam_from_off_x = ed.camera[0];
    g.le_cam_from_off_y = ed.camera[1];
    g.le_cam_from_off_z = ed.camera[2];
    g.le_cam_to_off_x = ed.camera[3];
    g.le_cam_to_off_y = ed.camera[4];
    g.le_cam_to_off_z = ed.camera[5];
    g.le_view_angle = ed.camera[6];
    g.le_cam_type = ed.le_cam_type;
    g.le_cam_pos = point{ed.le_cam_pos[0], ed.le_cam_pos[1]};
    g.actual_les = ed.actual_les;
    g.actual_luid = ed.actual_luid;
    g.level_theme = ed.level_theme;
    // The physics world is turned against the picture, so its negative x points down on the
    // screen. Theme 5 pulls at 3 instead of 9.81.
    if (g.myWorld)
        g.myWorld->SetGravity(g.level_theme == 5 ? b2Vec2(-3.0f, 0.0f) : b2Vec2(-9.81f, 0.0f));
    g.levelDifficulty = ed.levelDifficulty;
    g.levelWeather = ed.levelWeather;
    g.levelName = ed.levelName;
    g.actual_level_name = g.levelName;

    if (ctx)
    {
        // loadLevelScene is given the theme, so this has to follow the restoring of level_theme
        // above.
        LevelAssetSteps& assets = levelAssetSteps();
        if (assets.loadLevelScene)
            assets.loadLevelScene(*ctx, g.level_theme, g.player_character);
        if (assets.loadLevelEditorAssets)
            assets.loadLevelEditorAssets(*ctx);
    }
    g.le_move_down = false;
    g.le_selected_element = -1;
    g.element_selected_timer = 0;
    g.le_can_edit = true;
    if (s.showEditorTextFields)
        s.showEditorTextFields(g.levelName);

    // Both tables are emptied before the loop, so the saved elements do not mix with those of an
    // earlier level.
    g.clearCheckpoints();
    g.clearElements();
    for (const snapshot::EditorElement& el : ed.elements)
    {
        // Types 7 and 8, the start and the finish, have templates of their own outside the
        // catalogue lookup, and below they take the fixed tags 4 and 5 instead of a looked-up one.
        const myElement* tpl = el.type == 7   ? g.le_start
                               : el.type == 8 ? g.le_finish
                                              : getLeObjectElementByUid(g, el.type);
        if (!tpl)
            continue; // a type the catalogue does not know
        const int32_t tag = el.type == 7 ? 4 : el.type == 8 ? 5 : getLeObjectUDataByUid(g, el.type);
        std::unique_ptr<myElement> e = placeElement(*tpl, el.type, el.translation[0], el.translation[1],
                                                    el.angle, el.texture_id, el.mirrored, tag);
        // placeElement is given only x and y, so the depth is set separately.
        e->translation.z = el.translation[2];
        // Start, finish and checkpoint points are kept at a hundredth of the element's units: a
        // translation of 250 becomes 2.5.
        const point at{0.01 * el.translation[0], 0.01 * el.translation[1]};
        if (el.type == 7)
        {
            g.level_start = at;
            g.level_start_angle = el.angle;
        }
        else if (el.type == 8)
        {
            g.level_finish = at;
            g.level_finish_angle = el.angle;
        }
        myElement* added = e.get();
        const int32_t uid = g.addElement(added);
        if (uid == 0)
            continue; // the table is full; e frees the element
        // The table owns the element from here on. Letting go before addElement had accepted it
        // would leak a refused one.
        e.release();
        // These two types also need a checkpoint record. It refers to the element by the uid
        // addElement returned, so it can only be made afterwards.
        if (el.type == 11 || el.type == 58)
            g.addCheckpoint(at, el.angle, uid, el.type);
    }
    // Done once over the complete set, after the last checkpoint has been added, and in this
    // order.
    g.orderCheckpoints();
    g.recalculateCheckpointsEndPoints(true);
    if (ctx && ctx->shadowsOn)
    {
        ctx->buildShadowCasters = 1;
        prepareLevelShadows(g, *ctx);
    }
    g.game_state = GameState::EditorMenu;
}

// ---- race restore --------------------------------------------------------------

b2Body* createMascot(b2World* world, const BodyState& at)
{
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(at.pos_x, at.pos_y);
    def.angle = at.angle;
    def.angularDamping = 1.5f;
    def.linearDamping = 0.0f;
    // Box2D then also checks this body continuously against other dynamic bodies, so that at speed
    // it does not pass through them between two steps.
    def.bullet = true;
    def.allowSleep = true;
    def.awake = true;
    def.gravityScale = 1.0f;
    // The body and its fixture carry the same record, so a lookup from either one leads to the
    // mascot.
    def.userData.pointer = physics::recordUserData(&rig::kKostrelBody);
    b2Body* body = world->CreateBody(&def);
    // CreateFixture clones the shape and copies the definition's values, so both can live on the
    // stack.
    b2PolygonShape box;
    physics::setBox(box, 0.15f, 0.1f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 3.0f;
    fixture.friction = 0.01f;
    fixture.restitution = 0.9f;
    fixture.userData.pointer = physics::recordUserData(&rig::kKostrelBody);
    body->CreateFixture(&fixture);
    return body;
}

b2Vec2 position(const BodyState& b)
{
    return b2Vec2(b.pos_x, b.pos_y);
}

void restoreRagdoll(GameData& g, const snapshot::Race& r)
{
    // Handles of the old parts go first, then the driver is built from the saved places and
    // angles. The speeds come last, because createDriver is not given them.
    b2World* world = g.myWorld;
    if (hasMascot(g))
    {
        // The old mascot has to go before its handle is overwritten, or a second body would stay
        // in the world with nothing pointing to it.
        destroyBody(world, g.kostrelBody);
        g.kostrelBody = createMascot(world, r.mascot);
        snapshot::applyBodyState(g.kostrelBody, r.mascot);
    }
    destroyBody(world, g.driverCollisionBody);
    destroyBody(world, g.driverPickupBody);
    destroyJoint(world, g.motor_front);
    destroyJoint(world, g.motor_back);

    // Limbs come in pairs that share a joint: limbs 2n and 2n + 1 go with lowerJoints[n], so limbs
    // 4 and 5 are passed together with joint 2.
    const BodyState* l = r.limbs;
    auto joint = [&](int limb) { return b2Vec2(r.lowerJoints[limb][0], r.lowerJoints[limb][1]); };
    BikeRig().createDriver(g, false, b2Vec2(0.0f, 0.0f), position(r.torso), r.torso.angle, position(r.head),
                           r.head.angle, position(l[0]), position(l[1]), joint(0), l[0].angle, l[1].angle,
                           position(l[2]), position(l[3]), joint(1), l[2].angle, l[3].angle, position(l[4]),
                           position(l[5]), joint(2), l[4].angle, l[5].angle, position(l[6]), position(l[7]),
                           joint(3), l[6].angle, l[7].angle);
    g.driverCreated = true;

    auto velocities = [](b2Body* body, const BodyState& s)
    {
        // A part without a body is passed over.
        if (!body)
            return;
        body->SetLinearVelocity(b2Vec2(s.lin_x, s.lin_y));
        body->SetAngularVelocity(s.ang);
    };
    velocities(g.ragdollBody, r.torso);
    velocities(g.ragdollHead, r.head);
    // The order must be that of r.limbs: right arm, left arm, right leg, left leg, with two parts
    // each. A different order would hand one limb's speed to another.
    b2Body* const limbs[snapshot::kLimbCount] = {g.ragdollArmR1, g.ragdollArmR2, g.ragdollArmL1,
                                                 g.ragdollArmL2, g.ragdollLegR1, g.ragdollLegR2,
                                                 g.ragdollLegL1, g.ragdollLegL2};
    for (int i = 0; i < snapshot::kLimbCount; ++i)
        velocities(limbs[i], r.limbs[i]);
}

void restoreRaceValues(GameData& g, const snapshot::Common& c, const snapshot::Race& r)
{
    g.race_starting = c.race_starting;
    g.le_can_edit = c.le_can_edit;
    g.le_cam_type = c.le_cam_type;
    g.isFinished = c.isFinished;
    // A finished race gets a freshly drawn number here, not one taken from the snapshot.
    if (g.isFinished)
        g.random_number = rand_FloatRange(0.0f, 0.99f);
    g.controls_enabled = c.controls_enabled;
    g.race_finished = c.race_finished;
    g.race_finished_time = c.race_finished_time;
    g.race_countdown = c.race_countdown;
    g.race_retry_count = c.race_retry_count;
    g.camera_mode = c.camera_mode;
    g.jump_angle_start = c.jump_angle_start;
    g.jump_angle_previous = c.jump_angle_previous;
    g.jump_angle_total = c.jump_angle_total;
    // A pointer's place in this array is its index in c.counters, each count followed by its
    // queued one. Reordering the list would put stored values into the wrong counters.
    int32_t* const counters[8] = {&g.race_backflip_count,  &g.race_backflip_queued_count,
                                  &g.race_frontflip_count, &g.race_frontflip_queued_count,
                                  &g.race_coins_count,     &g.race_coins_queued_count,
                                  &g.race_pumpkins_count,  &g.race_pumpkins_queued_count};
    for (int i = 0; i < 8; ++i)
        *counters[i] = c.counters[i];
    if (g.animator)
        g.animator->setFrame(r.animator_frame);
    g.race_finished_frame = r.race_finished_frame;
}

// The removed props' bodies go, and each is marked out of play again.
void restoreRemovedElements(GameData& g, const std::vector<int32_t>& uids)
{
    // Prop bodies are indexed by element uid in one walk, so each removed uid needs a lookup
    // instead of another pass over the world. If two bodies share a uid, try_emplace keeps the
    // first.
    std::unordered_map<int32_t, b2Body*> bodies;
    if (g.myWorld)
        for (b2Body* b = g.myWorld->GetBodyList(); b; b = b->GetNext())
        {
            // Bodies without a record, or with one of another kind, stay out of the index.
            const physics::BodyRecord* record = physics::bodyRecord(b);
            if (record && record->kind == physics::BodyKind::Prop)
                bodies.try_emplace(record->elementUid, b);
        }
    for (int32_t uid : uids)
    {
        auto it = bodies.find(uid);
        if (it != bodies.end())
        {
            // Each element still pointing at the body lets go of it before it is destroyed, so
            // none is left with a dangling pointer.
            for (int32_t i = 0; i < g.propCount; ++i)
                if (g.elements[i] && g.elements[i]->bBody == it->second)
                    g.elements[i]->bBody = nullptr;
            g.myWorld->DestroyBody(it->second);
            // A uid listed twice then finds nothing the second time, and the body is not destroyed
            // again.
            bodies.erase(it);
        }
        // Outside the test on purpose: an element that has no body is still marked.
        g.markElementRemovedById(uid);
    }
}

// Names the types that restoreMovingProps passes over, leaving them as the level load made them.
bool keepsItsBody(int32_t type)
{
    static constexpr int32_t kFixed[] = {8, 11, 14, 15, 16, 17, 24, 25, 29, 58};
    return std::find(std::begin(kFixed), std::end(kFixed), type) != std::end(kFixed);
}

void restoreMovingProps(GameData& g, const std::vector<snapshot::MovingProp>& props)
{
    for (const snapshot::MovingProp& p : props)
    {
        // Runs after restoreRemovedElements. A uid the level does not know, a type that keeps its
        // body and an element already flagged as removed are skipped.
        myElement* e = g.getElementById(p.uid);
        if (!e || keepsItsBody(e->type) || e->removed)
            continue;
        // Type 28 is made dynamic like the others, but its body is not torn loose.
        if (e->type != 28 && e->bBody)
            props::tearLoose(e->bBody);
        e->dynamic = true;
        e->exploded = p.exploded;
        e->removed = p.removed;
        e->to_remove = p.to_remove;
        // The fraction is dropped towards zero, so 2.75 continues as 2.
        e->remove_timer = std::trunc(p.remove_timer);
        // Has to follow tearLoose, because Box2D ignores a velocity given to a static body.
        snapshot::applyBodyState(e->bBody, p.body);
    }
}

// Reloads the suspended run's recording into the live tables, keeping the
// ghost of the level and its time as the level load left them.
void reloadRecording(GameData& g)
{
    // Level id 0 is the one saveGameState stores the suspended run's replay under.
    const std::string path = replayFilePath(0);
    std::error_code ec;
    // The error_code overload does not throw, and a path that cannot be examined counts as having
    // no recording.
    if (path.empty() || !std::filesystem::exists(path, ec))
        return;
    // The clamped count only bounds the copy of the table. The count itself is kept separately and
    // put back unclamped.
    const int32_t ghostCount =
        std::clamp(g.replay_ghost_position_frames_count, 0, ReplayTables::kPositionCapacity);
    std::vector<replay_position_frame> ghost(g.replay_ghost_position.data(),
                                             g.replay_ghost_position.data() + ghostCount);
    const int32_t ghostCountAsIs = g.replay_ghost_position_frames_count;
    const int32_t ghostTime = g.ghost_replay_time;
    // The ghost's frames, count and time were set aside above because this call may overwrite
    // them. They are put back right after it.
    g.loadReplay(0, false);
    std::copy(ghost.begin(), ghost.end(), g.replay_ghost_position.data());
    g.replay_ghost_position_frames_count = ghostCountAsIs;
    g.ghost_replay_time = ghostTime;
}

void restoreRace(GameData& g, EngineContext* ctx, const SnapshotServices& s, const snapshot::Common& c,
                 const snapshot::Race& r)
{
    g.menu_levels_tab = r.menu_levels_tab;
    g.menu_levels_slot = r.menu_levels_slot;
    g.menu_levels_slot_orderd = r.menu_levels_slot_orderd;
    g.online_level = r.online_level;
    g.online_unofficial_level = r.online_unofficial_level;
    g.online_level_id = r.online_level_id;
    g.actual_cam_pos = point{r.actual_cam_pos[0], r.actual_cam_pos[1]};

    delete g.player;
    // The player gets the saved bike's place before the level loads, since loadLevel is called
    // with initPosition false.
    g.player = new Player();
    g.player->pos_x = r.bike.pos_x;
    g.player->pos_y = r.bike.pos_y;
    g.player->angle = r.bike.angle;

    std::string path;
    if (g.online_level == 0)
    {
        const int32_t slot = g.menu_levels_slot;
        const std::string full = s.getFullLevelPath ? s.getFullLevelPath(g.menu_levels_tab, slot + 1) : "";
        path = FixedString<256>(full.c_str()).c_str();
        // Tab 1 with slot 4 gives 1 x 100 + 4 + 1 = 105. The file number also counts from 1, hence
        // slot + 1 above.
        g.actual_luid = g.menu_levels_tab * 100 + slot + 1;
        g.actual_level_name = s.getLocalLevelName ? s.getLocalLevelName(g.menu_levels_tab, slot) : "";
    }
    else
    {
        // An id takes at most 11 characters, so the longest result is 11 + 11 + 1 + 11 + 4 = 38
        // characters and fits with its terminator.
        char relative[64];
        std::snprintf(relative, sizeof relative, "downloaded/%d/%d.dat", g.online_level_id,
                      g.online_level_id);
        // The two parts are joined without a separator, so documentsPath has to end in one.
        path = std::string(ctx ? ctx->documentsPath.c_str() : "") + relative;
        g.actual_luid = g.online_level_id;
        g.actual_level_name = loadLevelName(path);
        logLine(__LINE__, "actual_level_name: %s", g.actual_level_name.c_str());
        logLine(__LINE__, "going to load level: %s", path.c_str());
    }
    // These fields repeat the arguments passed to loadLevel below, so the two have to be kept in
    // step.
    g.loadlevel_a_file_path = path;
    g.loadlevel_a_init_pos = false;
    g.loadlevel_a_add_dynamic_elements = true;
    const int32_t result = s.loadLevel ? s.loadLevel(path, false, true) : -1;
    if (result != 0)
    {
        if (g.online_level != 0)
            logLine(__LINE__, "level loading ERROR! err code: %d", result);
        // restoreSnapshot still returns true after a failed load, so it is this handler, not
        // loadGameState, that has to bring up the menu.
        if (s.processLevelFileError)
            s.processLevelFileError(result);
        return;
    }

    // The shorter list decides: with 5 saved flags and 3 checkpoints in the level, only the first
    // 3 are used.
    const int32_t checkpoints = std::min<int32_t>(g.checkpoint_count, int32_t(r.checked.size()));
    for (int32_t i = 0; i < checkpoints; ++i)
    {
        // cp is a local copy, so the change takes effect only through setCheckpoint.
        checkpoint cp = g.getCheckpoint(i);
        cp.checked = r.checked[size_t(i)];
        g.setCheckpoint(i, cp);
    }
    // A checkpoint the level does not have is no respawn point.
    g.last_checked_checkpoint =
        r.last_checked_checkpoint >= 0 && r.last_checked_checkpoint < g.checkpoint_count
            ? r.last_checked_checkpoint
            : -1;
    // Needs both a row for this checkpoint set and saved times. Otherwise the row stays as it is.
    if (int32_t* row = g.splitRow(g.player_checkpoints); row && r.hasSplitTimes)
        std::copy(r.checkpoint_times, r.checkpoint_times + 50, row);

    g.save_ghost_replay = r.save_ghost_replay;
    g.game_frame_count = r.game_frame_count;
    reloadRecording(g);
    g.nitro_fuel_amount = float(r.nitro_fuel_amount);

    // A body the snapshot did not have stays where the level put it.
    if (r.hasBike)
        snapshot::applyBodyState(g.mainBody, r.bike);
    if (r.hasFrontWheel)
        snapshot::applyBodyState(g.frontWheelBody, r.frontWheel);
    if (r.hasBackWheel)
        snapshot::applyBodyState(g.backWheelBody, r.backWheel);
    g.isCrashed = r.isCrashed;
    // A crash saved without ragdoll data takes the pose branch, just like a bike that is still
    // being ridden.
    if (r.isCrashed && r.ragdoll)
        restoreRagdoll(g, r);
    else
        snapshot::applyPose(g, r.pose);

    restoreRaceValues(g, c, r);
    g.removed_coins_count = int32_t(r.removed_coins.size());
    std::copy(r.removed_coins.begin(), r.removed_coins.end(), g.removed_coins);
    g.removed_coins_queue_count = int32_t(r.removed_coins_queue.size());
    std::copy(r.removed_coins_queue.begin(), r.removed_coins_queue.end(), g.removed_coins_queue);
    // Removed elements come before moving ones, so that a destroyed body is no longer attached to
    // its element when the moving props are restored.
    restoreRemovedElements(g, r.removed_elements);
    restoreMovingProps(g, r.props);
    logLine(__LINE__, "All dynamic elements loaded.");
    // An unfinished race comes back paused, so it does not run on at once. A finished one goes
    // straight to the race state.
    g.game_state = g.isFinished ? GameState::Race : GameState::Paused;
}

// Reads the whole snapshot, then restores it; false (and nothing changed)
// when it does not check out.
bool restoreSnapshot(GameData& g, EngineContext* ctx, const SnapshotServices& s,
                     const sys::SignedStore& store)
{
    snapshot::Common common;
    snapshot::Editor editor;
    snapshot::Race race;
    // The common record comes first because its state decides which second record is read. A state
    // other than these two makes the snapshot unusable.
    bool ok = snapshot::read(store, common);
    if (ok && common.game_state == GameState::EditorMenu)
        ok = snapshot::read(store, editor);
    else if (ok && common.game_state == GameState::Paused)
        ok = snapshot::read(store, race, hasMascot(g), g.splitRow(g.player_checkpoints) != nullptr);
    else
        ok = false;
    // A built-in level's tab and slot must name one of its levels.
    if (ok && common.game_state == GameState::Paused && race.online_level == 0)
        ok = race.menu_levels_tab >= 0 && race.menu_levels_tab < kDifficultyCount &&
             race.menu_levels_slot >= 0 && race.menu_levels_slot < builtinLevelCounts[race.menu_levels_tab];
    if (!ok)
    {
        logLine(__LINE__, "[ERROR] The stored game state does not check out; it is dropped.");
        return false;
    }
    // This holds while the restore runs. Both branches set the state again at their end, unless
    // the race's level fails to load.
    g.game_state = common.game_state;
    if (ctx && levelAssetSteps().fillJitterTables)
        levelAssetSteps().fillJitterTables(*ctx);
    if (common.game_state == GameState::EditorMenu)
        restoreEditor(g, ctx, s, editor);
    else
        restoreRace(g, ctx, s, common, race);
    return true;
}

// Writes the store out; a failure is reported, never taken for a save.
bool writeStore(GameData& g, sys::SignedStore& store)
{
    if (store.synchronize())
        return true;
    // errno still has to be the one synchronize left, so no call that could change it belongs in
    // between.
    if (!store.path().empty()) // a store kept in memory has no file to fail
        reportFailedSave(g, store.path(), errno);
    return false;
}

// Writes what changed; said saved only where the file was really written.
void saveStoreChanges(GameData& g, sys::SignedStore& store)
{
    // An unchanged store is neither written nor reported as saved.
    if (store.changed() && writeStore(g, store))
        logLine(__LINE__, "Prefs saved.");
}

} // namespace

void saveGameState(GameData& g)
{
    sys::SignedStore* store = g.prefs;
    // Without a secret the store is left untouched, and loadGameState likewise treats such a store
    // as unusable.
    if (!store || !store->hasSecret())
        return;
    if (g.game_state != GameState::Paused && g.game_state != GameState::EditorMenu)
    {
        // Nothing waits to be restored; an older snapshot must not come back.
        store->setInteger("saved", 0);
        writeStore(g, *store);
        return;
    }
    // Written for both kinds of snapshot, since restoreSnapshot takes the game state from it to
    // choose the other record.
    snapshot::write(*store, snapshot::takeCommon(g));
    if (g.game_state == GameState::EditorMenu)
    {
        saveLevelState(g);
        snapshot::write(*store, snapshot::takeEditor(g));
    }
    else
    {
        // Goes to a replay file of its own rather than into the store. reloadRecording picks it up
        // from there.
        g.saveReplay(0);
        snapshot::write(*store, snapshot::takeRace(g));
    }
    // Comes after both records, so this function does not write the file out with only the first
    // of them updated.
    writeStore(g, *store);
}

void loadGameState(GameData& g, EngineContext* ctx, const SnapshotServices& s)
{
    logLine(__LINE__, "[INFO] Loading game state.");
    sys::SignedStore* store = g.prefs;
    const bool usable = store && store->hasSecret();
    // A store that is missing or has no secret counts as holding no snapshot. A nonzero value
    // therefore also proves that store may be dereferenced further down.
    const int32_t saved = usable ? store->getInteger("saved") : 0;
    if (usable)
    {
        // The answer is kept in saved, and the cleared marker is written out before any restore
        // begins. If the restore then ends the program, the next start does not run into the same
        // snapshot again.
        store->setInteger("saved", 0);
        saveStoreChanges(g, *store);
    }

    if (unreadableProgressToAnnounce(g))
    {
        // The title screen tells the player first; a launch link waits for
        // the answer, and a suspended race is not brought back over
        // progress that is gone.
        showMainMenu(g, ctx);
        // Stays empty when there is no link. Otherwise it may run after this function has
        // returned, so it captures the long-lived g and ctx and no local variable.
        std::function<void()> then;
        if (g.run_online)
            then = [&g, ctx]() { openLaunchLink(g, ctx); };
        announceUnreadableProgress(g, std::move(then));
    }
    else if (g.run_online)
    {
        // The menu stands first, so a level that fails to arrive or to load
        // leaves the player there rather than on the start-up screen.
        showMainMenu(g, ctx);
        openLaunchLink(g, ctx);
    }
    else if (saved == 0 && g.first_time_run)
        startFirstLevel(g, s);
    else if (saved == 0 || !restoreSnapshot(g, ctx, s, *store))
        showMainMenu(g, ctx);

    logLine(__LINE__, "About to save prefs");
    if (usable)
    {
        // The marker was cleared at the start; only a restore that set it
        // again needs another write of the whole store.
        bool valid = false;
        // A zero read with valid still false is no properly stored zero, so the marker is written
        // again in that case too.
        if (store->getInteger("saved", &valid) != 0 || !valid)
            store->setInteger("saved", 0);
        saveStoreChanges(g, *store);
    }
    else
    {
        logLine(__LINE__, "prefs are nil");
    }
    logLine(__LINE__, "Done.");
}
