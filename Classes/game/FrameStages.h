#pragma once
// Stages of the start-up and of the frame whose subjects are built by other
// parts of the game: the race rules, the screens and the platform shell.
// Each is called where it belongs in the order, and does nothing yet (or the
// least the frame needs) until its subject fills it in.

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

// ---- Race rules: controls, camera, flips, checkpoints, the race step.
void updateControlRects(GameData& g, EngineContext& ctx, const FrameLocals& f);
// Every frame: the countdown skip acts only before the race's controls are on.
void skipCountdownAndHoldPowerSave(GameData& g, EngineContext& ctx, const FrameLocals& f,
                                   const GamePadSnapshot& pad, const FrameInput* platform);
// touches: the touch view, none when absent; scene: for the shadows a retry rebuilds.
void readRaceControls(GameData& g, EngineContext& ctx, const FrameLocals& f, const GamePadSnapshot& pad,
                      const FrameInput* touches, SceneRenderer& scene);
void keepFinishedThrottle(GameData& g, EngineContext& ctx);
void updatePushCamTimer(GameData& g);
void updateCameraChangeTimer(GameData& g);
void updateWheelContactLives(GameData& g);
void trackFlips(GameData& g, EngineContext& ctx);
void updateCamera(GameData& g, EngineContext& ctx, const FrameLocals& f);
void updateScreenCorners(GameData& g, EngineContext& ctx);
void checkCheckpoints(GameData& g, EngineContext& ctx);
void releaseRagdollArms(GameData& g);
void raceStep(GameData& g, EngineContext& ctx, const FrameLocals& f);

// ---- Platform shell and online services.
void showUploadWaitAlert(GameData& g, const char* title);
void uploadLevel(GameData& g, int32_t fileId, int32_t slot);
