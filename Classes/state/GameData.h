#pragma once
// The one process-wide game state. Every subsystem reads and writes it: the
// frame driver keeps the race in it, the screens their menu flags and scroll
// offsets, the physics rig is reached through its handles, and the progress and
// settings that the preferences file stores live here.
//
// The record tables and their counts live in the table families it inherits;
// each family holds and touches only its own tables. An operation that also
// reads or writes another family or a named property is declared here, on
// GameData, grouped by subject, and defined in its subject's file. The named
// properties below are plain members. The instance is created zeroed
// on first use, on the heap (about 11 MB, most of it the level records and the
// replay frames), and never destroyed; start-up then calls setStartValues().
// Never put a GameData or a family with big tables on the stack.

#include <cstdint>
#include <functional>
#include <string>

#include "state/Catalogue.h"
#include "state/Checkpoints.h"
#include "state/Elements.h"
#include "state/GameDataTypes.h"
#include "state/GameState.h"
#include "state/HudMessages.h"
#include "state/Leaderboard.h"
#include "state/LevelProgress.h"
#include "state/Particles.h"
#include "state/Replay.h"
#include "state/ScreenServices.h"
#include "state/UserLevels.h"

// Physics objects: created and destroyed by the rig and the level code, only
// pointed at from here.
class b2Body;
class b2World;
class b2WheelJoint;
class b2RevoluteJoint;

struct Animations;
class OpenGLRenderer;
class Player;
struct myElement;
namespace sys
{
class SignedStore;
}

class GameData : public ElementTables,
                 public ParticleTables,
                 public HudTables,
                 public ContactTables,
                 public CheckpointTables,
                 public ProgressTables,
                 public ReplayTables,
                 public UserLevelTables,
                 public LeaderboardTables,
                 public CatalogueTables,
                 public TimeTextsAndTouch
{
  public:
    // The instance, created zeroed on the first call. Every call holds a
    // process-wide lock, so threads racing to the first call share one object.
    static GameData& instance();

    // Tests only: throws the instance away with the objects it owns (the
    // matrices, the two clocks, player, le_start and le_finish, each made with
    // new); the next instance() call creates a fresh zeroed one. The frame
    // driver, the preferences store and the physics objects belong to others.
    static void resetForTests();

    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    // The start values that are not zero: the frame driver's start-up calls it
    // once, before reading the preferences. It includes the stored settings'
    // defaults, allocates the five matrices and the two clocks (once), and
    // takes polaroid_width from screen_max_y and the controls' place from
    // iPad, so the screen size and the device flags must be known.
    // It leaves the physics world, the frame driver and the preferences store
    // to the start-up that creates them.
    void setStartValues();

    // The defaults of the settings kept in the preferences file (rider,
    // checkpoint mode, controls, volumes, editor snap, debug flags), for when
    // the file gives none: the start-up and init_user_prefs both use them.
    void setStoredSettingDefaults();

    // ---- Elements (Elements.cpp): the catalogue counts and the engine
    // block's shadow casters follow the element table.
    void clearElements();
    // Takes ownership and returns the new uid. A full table refuses the
    // element: it returns 0 and the caller keeps it.
    int32_t addElement(myElement* element);
    void removeElement(int32_t index);
    void removeElementById(int32_t uid);
    // Around the rider, the replay's bike or the editor camera, by game_state.
    void updateVisibleElements();
    // Both also clear the race's queued coin and pumpkin counts.
    void flushRemovedCoinsQueue();
    void removeCollectedCoins();

    // ---- Checkpoints (Checkpoints.cpp): split times follow
    // player_checkpoints; gates are cut by the element outlines.
    void clearCheckpoints();
    // Unchecks every record and clears its split time in the current mode's row.
    void uncheckCheckpoints();
    // Recomputes every gate: 100 units from the checkpoint, cut where it first
    // meets an element outline. all: every element, not only the visible ones.
    void recalculateCheckpointsEndPoints(bool all);
    void addCheckpointTimeToQueue(int32_t index, int32_t timeMs);
    int32_t getCheckpointTimeFromQueue(int32_t index) const;
    // Commits the current mode's split times to the loaded level's progress record.
    void flushCheckpointTimesQueue();

    // ---- The raced level's records (RaceRecords.cpp): a race reaches the
    // records of actual_luid only through these. While raceKeepsNoRecords
    // (LevelProgress.h) each reads as a level with no record and writes
    // nothing, so the level whose id a downloaded one shares stays untouched.
    // As getLevelInfo for actual_luid, but a missing record is appended.
    level_info getActualLevelInfo();
    // The same without appending.
    level_info peekActualLevelInfo() const;
    void setActualLevelInfo(level_info info);
    // Inserts a finish time into actual_luid's best times of the current
    // checkpoint mode, after the times equal to it; the fifth falls off.
    void addBestTime(int32_t time);
    bool isActualGoldenKostrelUnlocked() const;
    void unlockActualGoldenKostrel();
    // One of checkpointKeepingLevels (LevelProgress.h).
    bool actualLevelKeepsCheckpointsInModeTwo() const;
    // Loads the level's replay file as the ghost; false when the race keeps none.
    bool loadActualGhost();
    // Saves the finished run as the level's replay file and rides it as the ghost.
    void keepRunAsGhost(int32_t time);
    // The overall scores, the level's best time for a built-in level, and
    // the achievements (LeaderboardPosting.h).
    void postRaceScores();

    // ---- Level progress (LevelProgress.cpp): the checkpoint mode and the
    // star counters.
    // Recounts stars_unlocked and the four per-difficulty counts over the
    // unlocked built-in levels.
    void countStarsUnlocked(int32_t mode);
    // Stars of the current mode over the first n levels of a difficulty's
    // menu order (base 0, 100, 200 or 300): true with percent 100 when all
    // are earned, else false with the truncated percentage.
    bool difficultyStarProgress(int32_t base, int32_t n, int32_t& percent) const;
    // The next level to offer after luid in difficulty's menu order (from the
    // start when luid is not in it), then in the next difficulties up to
    // Hard. playable is false for a locked level that a banked star can buy.
    bool findNextLevel(int32_t luid, int32_t difficulty, int32_t& nextLuid, int32_t& nextDifficulty,
                       bool& playable, bool acceptCompleted) const;

    // ---- Replay (Replay.cpp, ReplayFiles.cpp): poses come from the rig,
    // the ghost is kept when save_ghost_replay is set.
    void resetReplay();
    void addReplayFrame(int32_t t);
    // Replay files in the documents folder: the recording tables of a run,
    // read back as the ghost alone or as the whole run.
    void saveReplay(int32_t levelId);
    int32_t loadReplay(int32_t levelId, bool ghostOnly);

    // ---- HUD and particles (HudMessages.cpp, Particles.cpp).
    // Bubbles past their time slide off by a share of screen_max_x.
    void updateBubbles();
    // Also takes every speech bubble down.
    void clearParticles();

    // ---- Leaderboard (Leaderboard.cpp).
    // Clears every record (identifiers kept) and, when the player is signed
    // in, the player's achievements on the leaderboard service.
    void resetAchievements();

    // ---- Screens (ScreenServices.cpp): fades, alerts, touches.
    // Starts the fade whose end runs the FadeFunction f, with a fresh loading
    // picture and random number.
    void fadeIn(int32_t f);
    // Starts the fade back to the picture.
    void fadeOut();
    // A platform alert with one "OK" button; answering it clears ui_alert_action.
    void showAlertDialogue(const std::string& title, const std::string& message);

    // ---- Alert actions (AlertActions.cpp). ui_alert_action names what a
    // waiting confirmation runs: -1 none, 1 delete the own level in save
    // slot actual_les, 3 an editor notice, 6 delete a downloaded level, 8
    // reset the game progress. Every alert is modal: while one is up,
    // touches and pad edges reach only its buttons.
    // Asks a question: ui_alert_action = action, then an alert with the
    // confirm and cancel buttons. The confirm button runs onConfirm once
    // while ui_alert_action still names the action; the cancel button runs
    // onCancel when given. Afterwards ui_alert_action is -1 either way.
    void showConfirmation(int32_t action, const std::string& title, const std::string& message,
                          const std::string& confirm, const std::string& cancel,
                          std::function<void()> onConfirm, std::function<void()> onCancel = {});
    // A please-wait dialog: no buttons, ui_alert_action = -1. It stays up
    // until dismissWaitAlert is called with the id it returns.
    uint64_t showWaitAlert(const std::string& title, const std::string& message);
    // ui_alert_action = -1, then the dialog goes; an id already gone does nothing.
    void dismissWaitAlert(uint64_t id);
    // Whether any current touch lies inside the rectangle (top-left corner, y upward).
    bool isRectTouched2(double x, double y, double w, double h);

    // Wiring and clocks.
    OpenGLRenderer* _self;   // the frame driver; HTTP, leaderboard and alert callbacks go to it
    sys::SignedStore* prefs; // the signed store of the suspended race; null without a secret
    Animations* animator;    // game clock: race frames, held while paused or counting down
    Animations* ianimator;   // interface clock: every frame
    Player* player;
    double time_now;  // seconds, for the frame-rate text
    double last_time; // time of the last frame-rate sample
    int32_t frames;   // frames since that sample
    std::string fpsc; // frame-rate text of the debug overlay

    // Device and screen.
    bool atLeastiOS5;      // the platform has the newer interfaces (always, here)
    bool iPad;             // tablet layout
    bool iRetina;          // high-density screen
    bool deviceIsIphone4S; // an older phone model; the level file reader asks
    bool video_sharing_enabled;
    // A game controller is attached (the shell keeps it): the HUD draws no touch controls.
    bool gamepad_connected;
    // The last press came from the keyboard or a controller, not a touch or
    // the mouse: the HUD hides its touch controls as for a connected pad.
    bool last_input_was_pad;
    bool msaa_on; // 4-sample multisampling of the frame buffer
    bool shadows_on;
    bool shadowmaps_on; // the shadow-map pass runs
    bool flip_screen;   // the display is turned by 180 degrees
    bool shutting_down;
    int32_t screen_max_x;
    int32_t screen_max_y;
    int32_t touch_max_x;
    int32_t touch_max_y;
    int32_t screen_origin_x;
    int32_t screen_origin_y;
    bool slow_device;
    float polaroid_width; // width of a level card in the menus
    float* m_projection;
    float* m_view;
    float* m_view_unscaled; // with m_unrotated_view and the next: read by touchToWorld
    float* m_unrotated_view;
    float* m_unrotated_plane_projection;
    point screen_tl; // world positions of the screen corners, each frame
    point screen_tr;
    point screen_bl;
    point screen_br;

    // Screen flow and fades.
    bool gameStarted;
    GameState game_state;
    int32_t game_state_start; // the game clock's frame when game_state was last set
    bool first_draw;
    bool fade_in;
    bool fade_out;
    int32_t fade_timer;    // frames since the fade began
    int32_t fade_function; // FadeFunction run when the fade ends; 0 none
    int32_t loading_pic;   // loading picture of the fade, 0 to 4
    float random_number;   // in [0, 0.99) per fade: picks the loading tip and praise word
    bool timer_pause;
    float mainMenuTimer; // running time of the main-menu scene
    bool first_run;      // until the world renderer's first pass ends

    // Race state.
    int32_t go_countdown_length; // frames left of the GO sign
    bool go_countdown;
    bool race_starting;
    bool race_countdown;
    bool controls_enabled;
    bool camera_mode;
    bool race_finished;
    int32_t race_finished_frame;
    float race_finished_time;
    bool isCrashed;
    bool isFinished;
    bool inAir;
    bool driverCreated;
    bool push_cam;             // a camera shake runs
    float push_cam_timer;      // frames left of the camera shake
    float push_cam_timer_full; // its length when it began
    bool push_cam_enabled;
    int32_t front_wheel_down_life; // ground contact: 3 on touching, one less each frame
    int32_t back_wheel_down_life;  // the same for the back wheel
    float jump_angle_start;        // bike angle on leaving the ground (flip counting)
    float jump_angle_previous;     // bike angle in the previous airborne frame
    float jump_angle_total;        // rotation accumulated in the air
    float nitro_fuel_amount;       // jet-pack fuel left
    int32_t race_retry_count;
    int32_t race_backflip_count;
    int32_t race_backflip_queued_count; // since the last checkpoint; the unqueued counts are committed
    int32_t race_frontflip_count;
    int32_t race_frontflip_queued_count;
    int32_t race_coins_count;
    int32_t race_coins_queued_count;
    int32_t race_all_coins_count;
    int32_t race_pumpkins_count;
    int32_t race_pumpkins_queued_count;
    int32_t race_all_pumpkins_count;
    int32_t game_frame_count;
    int32_t game_fade_timer; // frames of the race's own fade
    int32_t game_crash_timer;
    int32_t game_finished_timer;
    int32_t ghost_replay_time; // finish time of the loaded ghost, ms
    int32_t new_stars;
    int32_t new_star1_id; // goal index of the first star earned this race (then 2, 3)
    int32_t new_star2_id;
    int32_t new_star3_id;
    point actual_cam_pos; // camera position in the world
    bool is_night;        // night lighting; nothing sets it
    bool is_skull;        // the mascot is drawn as the skull
    bool madness;
    bool zooming;
    float m_speed;
    point shadow_pos1;
    point shadow_pos2;
    point shadow_pos3;
    float shadow_angle1;
    float shadow_angle2;
    float shadow_angle3;

    // Loaded level. The element, checkpoint, coin and contact counts are kept
    // by their table families.
    int32_t actual_luid;           // id of the loaded level (built-in: difficulty * 100 + number)
    std::string actual_level_name; // display name of the loaded level
    std::string levelName;         // its name as the level file and the editor hold it
    int32_t level_theme;
    int32_t levelDifficulty;
    int32_t levelWeather; // kept from the level file and written back
    point level_start;
    point level_finish;
    float level_start_angle;
    float level_finish_angle;
    int32_t last_checked_checkpoint; // index of the last checkpoint passed; -1 none
    int32_t player_character;
    int32_t player_checkpoints;            // CheckpointMode in use: picks best times, goals and split times
    std::string loadlevel_a_file_path;     // level file the level-load fade loads
    bool loadlevel_a_init_pos;             // that load puts the bike at the start
    bool loadlevel_a_add_dynamic_elements; // that load makes the moving props
    int32_t editlevel_slot_id;             // save slot the edit fade opens
    std::string editlevel_creator;
    std::string editlevel_editor;
    std::string replay_save_dir; // folder of the replay's sound-track export

    // Physics rig handles and rider pose.
    b2World* myWorld;
    b2Body* edgeBody; // static body of the level's outlines
    b2Body* mainBody; // the bike frame
    b2Body* frontWheelBody;
    b2Body* backWheelBody;
    b2Body* driverCollisionBody;
    b2Body* driverPickupBody;
    b2WheelJoint* motor_front;
    b2WheelJoint* motor_back;
    b2Body* ragdollBody;
    b2Body* ragdollHead;
    b2Body* ragdollArmL1;
    b2Body* ragdollArmL2;
    b2Body* ragdollArmR1;
    b2Body* ragdollArmR2;
    b2Body* ragdollLegL1;
    b2Body* ragdollLegL2;
    b2Body* ragdollLegR1;
    b2Body* ragdollLegR2;
    b2RevoluteJoint* ragdollArmL;
    b2RevoluteJoint* ragdollArmR;
    b2Body* kostrelBody;   // the mascot on the bike
    point impact_position; // last strong impact; new loose bodies are pushed away from it
    point driver_offset;   // the rider's lean offset on the bike
    point driver_pos;
    point head_pos;
    float driver_angle;
    float head_angle;
    point armb; // shoulder, elbow (armm) and hand (arme), metres
    point armm;
    point arme;
    point legb; // hip, knee (legm) and foot (lege), metres
    point legm;
    point lege;
    float driver_angle_arm_r_s1; // upper arm, radians (s2 the forearm)
    float driver_angle_arm_r_s2;
    float driver_angle_leg_r_s1; // thigh, radians (s2 the shin)
    float driver_angle_leg_r_s2;

    // Particles and replay counters (the particle and frame counts are kept by
    // their table families).
    int32_t drawn_particle_count; // drawn in the last frame (debug text)
    int32_t last_particle_frame1; // game frame of the last contact particle of each kind
    int32_t last_particle_frame2;
    int32_t last_particle_frame3;
    int32_t replay_step;    // a pose frame is recorded every this many frames
    bool save_ghost_replay; // this run becomes the ghost when the recording restarts

    // Controls and input.
    bool acc_down;
    bool brake_down;
    bool left_down;
    bool right_down;
    bool double_tap; // a double tap this frame
    float lean_force;
    bool was_key_down;
    int32_t key_up_count;
    int32_t key_down_count;
    int32_t previous_key_down_count;
    int32_t menu_touch_start_x; // where the touch began; INT_MIN none
    int32_t menu_touch_start_y;
    int32_t menu_touch_prev_x; // touch position of the previous frame
    int32_t menu_touch_prev_y;
    int32_t menu_touch_end_x; // where the last touch ended
    int32_t menu_touch_end_y;
    bool slider_on; // lean by a slider instead of buttons
    bool right_handed;
    float controls_position; // place of the on-screen controls, 0 to 1
    float accelero_sensitivity;
    int32_t accelerometer_on; // tilt steering
    uint16_t key_accelerate;
    uint16_t key_brake;
    uint16_t key_lean_forward;
    uint16_t key_lean_backward;
    uint16_t key_restart;

    // Sound feedback.
    float sfx_volume; // the settings, 0 to 1
    float music_volume;
    float crowd_volume;
    float musicVolume;      // music volume as last applied to the sound system
    float sfxVolume;        // effects volume as last applied
    bool user_music_on;     // the player's own music; nothing sets it
    int32_t actual_surface; // FixtureTag of the last ground touched: 1 floor, 2 solid prop
    bool was_impact;
    bool was_impact_ragdoll;
    bool was_impact_explode;
    int32_t was_impact_strong;       // strength class of the last strong impact
    int32_t was_impact_delay;        // frames until the next impact sound may play
    int32_t was_impact_strong_delay; // the same for strong impacts
    int32_t was_brake_delay;         // the same for the brake sound
    bool was_coin_pickup;
    bool was_nitro_pickup;
    bool was_destructible_pickup;

    // Menus and overlays.
    bool settings_menu_on;
    int32_t settings_menu_drag_on;
    float settings_pos_y; // slide position of the settings panel
    bool statistics_on;
    bool about_on;
    bool moregames_menu_on; // the more-games panel
    bool debug_menu_on;
    bool physics_debug_menu_on;
    bool ingame_debug_menu_on;
    bool configuration_on;
    int32_t configuration_capture_key;
    bool character_menu_on;
    float character_menu_offset;
    int32_t character_menu_fading; // 20 opening, -20 closing, eased to 0
    bool achievements_on;
    bool gc_leaderboards_on; // the leaderboard panel is open
    bool leaderboards_on;    // the platform's own leaderboard view is shown
    bool ui_alert_on;        // the overlay's drawn alert box is open
    std::string ui_alert_title;
    std::string ui_alert_message;
    std::string ui_alert_ok_button_title;
    std::string ui_alert_cancel_button_title;
    int32_t ui_alert_action; // AlertAction run on confirming; -1 none
    bool show_le_help;       // the editor's help overlay
    bool twitter_supported;
    int32_t menu_levels_tab; // LevelsTab selected
    int32_t menu_levels_slot;
    int32_t menu_levels_slot_orderd; // the selected slot's place in the menu order
    float easy_level_offset;
    float medium_level_offset;
    float hard_level_offset;
    float extreme_level_offset;
    float le_slots_offset;
    float les_drag_offset;
    float level_difficulty_buttons_offset;
    float drag_fade;       // fade of list items while a list is dragged
    point menu_pod_center; // centre of the menu's 3D scene
    int32_t level_unlock_timer;
    int32_t level_unlock_slot_id; // slot being unlocked; -1 none
    bool animate_level_unlock;

    // Level editor (the catalogue and save-slot counts are kept by their
    // table families).
    bool le_can_edit; // the race is a test ride: leaving returns to the editor
    bool le_testing_level;
    bool le_snap_on;             // snap positions and angles in the editor
    int32_t les_max_count;       // user-level save slots offered
    int32_t actual_les;          // save slot of the level open in the editor
    int32_t actual_save_slot_id; // save slot of the level being shared
    myElement* le_start;         // start marker the editor places (le_finish the finish)
    myElement* le_finish;
    int32_t le_selected_element;    // index of the selected element; -1 none
    int32_t element_selected_timer; // frames of the selection highlight
    bool le_keep_element_selected;
    bool le_ignore_touch_ended; // the current drag is no tap
    point le_selected_element_position;
    point le_selected_element_snap_position; // snap offset while moving, render units
    float le_selected_element_snap_angle;    // snap offset while turning, degrees
    float le_rotate_start_angle;
    float le_last_angle;
    int32_t le_last_texture_id;
    int32_t le_object_type_to_add; // ElementType chosen in the palette
    int32_t le_locations_counter;  // next place the locations button jumps to
    bool le_move_down;
    bool le_rotate_down;
    bool le_drag_down;
    point le_move_prev;
    point le_rotate_prev;
    point le_drag_start;
    point le_drag_prev;
    point le_2fingers_prev; // previous midpoint of a two-finger gesture
    float le_dash_off;      // slide-in offset of the editor's tool panel
    point le_cam_pos;
    int32_t le_cam_type; // camera zoom type of the editor
    int32_t le_prev_cam;
    float le_view_angle; // field of view, degrees
    float le_cam_change_duration;
    float le_cam_change_timer;
    float le_cam_from_off_x; // camera offset when a camera change began (then y, z)
    float le_cam_from_off_y;
    float le_cam_from_off_z;
    float le_cam_to_off_x; // and when it ends
    float le_cam_to_off_y;
    float le_cam_to_off_z;
    bool le_sharing_menu_on;
    bool le_download_menu_on;
    bool le_reshare_menu_on;
    int32_t le_reshare_slot_id;
    std::string le_reshare_code;

    // Online levels (the downloaded-level count is kept by its table family).
    bool run_online; // a level given by code is to be started
    int32_t run_online_id;
    std::string run_online_code;
    int32_t online_id;      // id of the online level selected in the lists
    std::string online_ids; // its level code
    std::string online_name;
    bool online_edit;
    int32_t online_level; // the race runs a downloaded level
    int32_t online_level_id;
    int32_t online_unofficial_level; // that level was asked for by code, not picked from a list
    std::string featured_ids;        // level code of the featured level
    std::string featured_name;
    bool new_featured_level_ready;
    std::string lastFeaturedLevelCode;
    std::string levelCodeDownload;
    int32_t upload_fail_count;

    // Progress and statistics.
    int32_t stars_unlocked;
    int32_t stars_bank;  // stars left to buy levels with
    int32_t stars_total; // stars the built-in levels offer
    int32_t stars_unlocked_easy;
    int32_t stars_unlocked_medium;
    int32_t stars_unlocked_hard;
    int32_t stars_unlocked_extreme;
    int32_t total_coins_collected;
    int32_t total_pumpkins_collected;
    int32_t total_time_spent;
    int32_t total_backflips;
    int32_t total_frontflips;
    int32_t total_times_crashed;
    int32_t total_times_exploded;
    int32_t total_games_played;
    int32_t total_times_finished;
    int32_t total_time_in_air; // frames
    int32_t total_distance_driven;
    int32_t total_front_wheelie_time; // frames
    int32_t total_back_wheelie_time;
    bool first_time_run;
    // Saved progress that neither file could give at start-up: the documents
    // folder that holds the damaged files, until the player has been told and
    // they are kept aside; every save waits meanwhile, so nothing is written
    // over them. Empty otherwise.
    std::string unreadable_progress_folder;
    bool unreadable_progress_announced;         // its alert has been shown
    int32_t total_somecheckpoints_score_posted; // score last posted per checkpoint mode 0, 1, 2
    int32_t total_extracheckpoints_score_posted;
    int32_t total_nocheckpoints_score_posted;

    // Leaderboard service (the achievement and top-list counts are kept by
    // their table family).
    bool gc_available;               // the leaderboard service exists
    bool gc_authenticated;           // the player is signed in
    int32_t leaderboard_checkpoints; // CheckpointMode whose leaderboards the panel shows
    int32_t topTenLocalRank;
    int32_t topTenLocalFriendsRank;

    // Vehicle tuning: shown by the physics tuning menu and written to the
    // preferences file; the rig keeps its own constants.
    float phv_motor_power;
    float phv_lean_force;
    float phv_friction;
    float phv_weight; // wheel density
    float phv_damping_ratio;
    float phv_frequency;
    float phv_max_speed;
    float phv_bike_weight; // bike frame density
    float phv_brake_power;

    // Debug options.
    bool debug_on;
    bool debug_box2d_on;
    bool debug_enviro_on; // environment debug flag
    bool debug_cam;
    bool ghost_on;

  private:
    // Only instance() creates the object, value-initialised so that every
    // field starts at zero; nothing destroys it but resetForTests().
    GameData() = default;
    ~GameData() = default;
};
