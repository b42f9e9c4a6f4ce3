#pragma once
// The stages of the start-up and of the race frame that the frame driver
// calls across its layers, declared in one place so that the driver keeps
// the frame's order in one reading. Each is fully built where its subject
// lives: the contact listener, the throttle, camera, wheel-life, flip,
// checkpoint, ragdoll and race-step stages in DriveStages.cpp (the camera
// itself in Camera.cpp); the control rectangles, the countdown skip and the
// reading of the race controls in RaceControlStages.cpp; the snapshot's
// services and the two upload calls in PendingStages.cpp.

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

// ---- Platform shell and online services: the sharing screen's please-wait
// alert and upload, through the hooks the online services install (nothing
// happens while none is installed, as in a test without the network).
void showUploadWaitAlert(GameData& g, const char* title);
void uploadLevel(GameData& g, int32_t fileId, int32_t slot);
