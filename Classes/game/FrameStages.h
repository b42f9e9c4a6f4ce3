#pragma once
// The stages of the start-up and of the frame that need more than one call
// into their subject: the contact listener and the snapshot's services, the
// race controls, flips, checkpoints and the race step (DriveStages.cpp and
// RaceControlStages.cpp), and the upload, which reaches the platform shell
// through its hooks. The frame calls its other stages on their subjects.

#include <cstdint>
#include <string>

class GameData;
struct EngineContext;
struct FrameLocals;
struct FrameInput;
struct GamePadSnapshot;
struct SceneRenderer;
struct SnapshotServices;

// ---- Start-up.
void installContactListener(GameData& g);
SnapshotServices snapshotServices(GameData& g, EngineContext& ctx);

// ---- Race rules: controls, flips, checkpoints, the race step.
void updateControlRects(GameData& g, EngineContext& ctx, const FrameLocals& f);
// Every frame: the countdown skip acts only before the race's controls are on.
void skipCountdownAndHoldPowerSave(GameData& g, EngineContext& ctx, const FrameLocals& f,
                                   const GamePadSnapshot& pad, const FrameInput* platform);
// touches: the touch view, none when absent; scene: for the shadows a retry rebuilds.
void readRaceControls(GameData& g, EngineContext& ctx, const FrameLocals& f, const GamePadSnapshot& pad,
                      const FrameInput* touches, SceneRenderer& scene);
// The riding statistics, then the flips, with the run's flip memory.
void trackFlips(GameData& g, EngineContext& ctx);
void checkCheckpoints(GameData& g, EngineContext& ctx);
void raceStep(GameData& g, EngineContext& ctx, const FrameLocals& f);

// ---- Platform shell and online services: the sharing screen's please-wait
// alert and upload, through the hooks the online services install (nothing
// happens while none is installed, as in a test without the network).
void showUploadWaitAlert(GameData& g, const char* title);
void uploadLevel(GameData& g, int32_t fileId, int32_t slot);
