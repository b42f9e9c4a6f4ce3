#pragma once
// The level editor's touches (GameState::LevelEditor). A press works a tool button,
// starts a drag out of the palette, grabs the selected element by its handle
// ring (inside moves, on the ring turns, a double tap inside mirrors) or picks
// the element under the finger and starts moving it. The drag moves, turns,
// snaps and places (EditorDrag.cpp); the release applies the pending snap,
// lifts an element left below the ground and saves the level. Every edit
// takes the level's approval away, so it must be ridden to the finish again
// before it can be shared.

#include <cstdint>

struct ScreenInput;
class GameData;
struct EngineContext;
struct myElement;

namespace editor
{

// The three input branches of the editor screen.
void press(ScreenInput& in);
void drag(ScreenInput& in);
void release(ScreenInput& in);

// ---- the tools, each as its button does it ---------------------------------

// Zoom types run 1, 2, 3, 1 with a 7-frame blend (a level opened at 0 goes to 1).
void cycleCameraZoom(GameData& g);
// The camera target jumps to the next stop: start, the checkpoints along the
// track, finish, then start again. The checkpoint list is rebuilt first.
void showNextLocation(GameData& g);
// The element's next texture: signs run through their 25 pictures, the
// blocks 40 to 51 through all five materials (ice, then dynamic at 4), other
// kinds through wood and the two rocks.
void cycleTexture(GameData& g, myElement& e);

// The start, the finish or the checkpoint record that an element stands
// for takes the element's place, its angle or both. (A level file may keep
// the start apart from its marker; only what the edit changed follows.)
enum class Follow
{
    Place,
    Angle,
    Both,
};
void followElement(GameData& g, const myElement& e, Follow what);

// Starts the test ride of the level open in the editor.
void rideTheLevel(GameData& g, EngineContext& ctx);

// Takes the approval away from the level open in the editor.
void clearApproval(GameData& g);
// Writes the level file of the level open in the editor (no thumbnail, no package).
void saveEditedLevel(GameData& g, EngineContext& ctx);

} // namespace editor
