#pragma once
// The frame's menu work: the editor palette's spring-back, the main-menu
// timers, the per-state step of every state but the race, the fades and the
// frame tail.

class GameData;
class OpenGLRenderer;
struct EngineContext;
struct FrameLocals;
struct SceneRenderer;

void springBackEditorPalette(GameData& g, const FrameLocals& f);
void updateMainMenuTimers(GameData& g);
// Difficulty buttons and the character chooser's fling, snap and choice.
void stepMainMenu(GameData& g, const FrameLocals& f);
void stepLevelSelect(GameData& g, const FrameLocals& f);
void stepUserLevels(GameData& g, const FrameLocals& f);
void stepLevelEditor(GameData& g);
// The one-frame upload request: draws the frame for the thumbnail, saves,
// shows the wait alert and starts the upload; the state becomes 10.
void requestUpload(GameData& g, EngineContext& ctx, OpenGLRenderer& renderer);
// Ends in the pause screen with the race reset and the static shadow
// volumes built again.
void playReplayFrame(GameData& g, EngineContext& ctx, const FrameLocals& f, SceneRenderer& scene);
// Counts a fade on; runs its work six frames into the fade-in.
void runFades(GameData& g, EngineContext& ctx);
void frameTail(GameData& g);
