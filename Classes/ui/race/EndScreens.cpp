// The level-complete and pause screens in their drawing order. Both share
// the darkened panel, the separator, the objectives with their 3D stars, the
// row of end buttons and the statistics panel; the level-complete screen
// fades in over frames 11 to 15 after the finish, the pause screen stands at
// once.
#include "ui/race/EndScreens.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "assets/SpriteSlots.h"
#include "audio/SoundCues.h"
#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "sys/VideoRecorder.h"
#include "ui/Overlay.h"
#include "ui/levels/LevelStats.h"
#include "ui/race/EndScreenLayout.h"
#include "xt/base/Mat4.h"
#include "xt/resources/ResourceManager.h"

namespace
{

using namespace endscreen;

// The icon models' slots in the engine block.
constexpr int32_t kStarModel = 2;
constexpr int32_t kStarFilledModel = 3;
constexpr int32_t kStarEmptyModel = 5;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kAxisX[3] = {1, 0, 0};
const float kAxisY[3] = {0, 1, 0};
const float kAxisZ[3] = {0, 0, 1};

// A model matrix built left to right, each step applied after the last.
struct Transform
{
    xt::Matrix4 m = xt::Matrix4::identity();

    Transform& translate(float x, float y, float z)
    {
        const float v[3] = {x, y, z};
        mat4Multiply(m.m, mat4Translation(v).m);
        return *this;
    }
    Transform& rotate(const float* axis, float degrees)
    {
        mat4Multiply(m.m, xt::rotationMatrix(axis, degrees).m);
        return *this;
    }
    Transform& scale(float s)
    {
        mat4Multiply(m.m, mat4Scale(s).m);
        return *this;
    }
};

int32_t frameOf(const Animations* clock)
{
    return clock ? clock->getFrame() : 0;
}

// Everything one frame of either screen draws with.
struct Screen
{
    GameData& g;
    EngineContext& ctx;
    RenderContext& rc;
    OverlayMetrics& m;
    float W, H, S, LH;

    void sprite(int32_t slot, const float* matrix, float x, float y, float w, float h, float shade, float a,
                float z)
    {
        drawSpriteQuad(ctx, ctx.uiSprites[slot], matrix, x, y, w, h, shade, shade, shade, a, z);
    }
    // A sprite at its size in points times scale, with its top-left corner at (x, y).
    void scaled(int32_t slot, float x, float y, float scale, float a, float z)
    {
        const Size p = spritePoints(ctx, slot);
        sprite(slot, kIdentity, x, y, p.w * scale, p.h * scale, 1, a, z);
    }
    // Texts pass through the overlay's buffer and are drawn as they stand.
    const char* buffered(const std::string& text)
    {
        m.textBuffer.assign(text.c_str());
        return m.textBuffer.c_str();
    }
    // Text of the given size centred on x, made smaller when wider than maxWidth (0: no limit).
    void centred(const std::string& text, float size, float x, float y, float maxWidth = 0)
    {
        const char* t = buffered(text);
        rc.setTextScale(size);
        float w = rc.literalTextWidth(t);
        if (maxWidth > 0 && w > maxWidth)
        {
            rc.setTextScale(size * maxWidth / w);
            w = rc.literalTextWidth(t);
        }
        rc.drawLiteralText(t, x - w / 2, y);
    }
};

// The end screens stand in front of the whole scene: the scene's depth goes
// once what was queued before is drawn, so the rider near the camera hides
// neither the darkening nor the texts.
Screen screenOf(GameData& g, EngineContext& ctx)
{
    OverlayMetrics& m = overlayMetrics();
    RenderContext& rc = *ctx.renderContext;
    bringNextDrawsToFront(rc);
    return Screen{g, ctx, rc, m, m.width, m.height, m.uiScale, m.lineHeight};
}

bool recordingOffered(const GameData& g)
{
    return g.video_sharing_enabled && sys::videoRecorder().isRecordingSupported();
}

// The darkened panel over the scene: two side shades and the centre column.
void drawDarkPanel(Screen& s, float alpha)
{
    const float P = 0.8f * s.H;
    const float side = s.W / 2 - P / 2;
    const int32_t shade = sprites::slot("Tutorial-Gradient-01.tga");
    s.rc.setEffect(EffectDepthlessMultiplyColorize);
    s.sprite(shade, kIdentity, 0, s.H, side, s.H, 1, 0.82f * alpha, -40);
    s.sprite(shade, kIdentity, s.W / 2 + P / 2, s.H, side, s.H, 1, 0.82f * alpha, -40);
    s.sprite(sprites::slot("Tutorial-Gradient-02.tga"), kIdentity, s.W / 2 - P / 2, s.H, P, s.H, 0.2f, alpha,
             -40);
    s.rc.setEffect(EffectDepthlessAlphaBlendColorize);
}

// The video button, tilted left of the title; only where recording is offered.
void drawVideoButton(Screen& s, float alpha)
{
    if (!recordingOffered(s.g))
        return;
    const int32_t slot = s.ctx.recordingPaused ? sprites::slot("watch-replay-button-example.png")
                                               : sprites::slot("watch-replays-button-example.png");
    const Size p = spritePoints(s.ctx, slot);
    const float k = s.g.iPad ? 1.0f : 1.5f;
    const float w = p.w * s.S * k, h = p.h * s.S * k;
    Transform t;
    t.translate(s.W / 2 - s.H / 2, 0.7f * s.H, 0).rotate(kAxisZ, -15);
    s.sprite(slot, t.m.m, -w / 2, h / 2, w, h, 1, alpha, 10);
}

// A star model's meshes from the last to the first, skipping the helper meshes.
void drawStarModel(Screen& s, int32_t model, const xt::Matrix4& matrix, float alpha, bool whiteFirst)
{
    const RenderModel* star = s.ctx.iconModels[model];
    if (!star)
        return;
    s.rc.setEffect(EffectAlphaTestAndBlendColorizeWriteDepth);
    for (int32_t i = star->geometries.count; i-- > 0;)
    {
        if (!star->geometries[i] || std::strstr(star->nodeNames[i].c_str(), "lee_"))
            continue;
        const char* texture = star->textureNames[i].c_str();
        TextureEntry* entry = s.ctx.resources && texture[0] ? s.ctx.resources->findTexture(texture) : nullptr;
        if (whiteFirst)
            s.rc.setColor(1, 1, 1, 1);
        s.rc.drawGeometryAlpha(star->geometries[i], entry, matrix.m, alpha);
    }
    s.rc.setEffect(EffectDepthlessAlphaBlendColorize);
}

// The three goals with their stars. Texts and stars take alpha; the pause
// screen sets the draw colour before each mesh.
void drawObjectives(Screen& s, const level_info& info, const ObjectiveColumns& columns, int32_t t,
                    bool levelComplete, float alpha)
{
    const GameData& g = s.g;
    const int32_t mode = g.player_checkpoints;
    const bool valid = mode >= 0 && mode < kCheckpointModeCount;
    for (int32_t i = 0; i < kGoalCount; ++i)
    {
        const ObjectiveColumn& c = columns.column[i];
        const ColumnLook look = levelComplete ? columnLook(c, t, g.new_stars) : ColumnLook{c.met, 1.0f};
        const float x = s.W / 2 - 0.26f * s.H + 0.26f * s.H * float(i);
        const GoalText text =
            valid ? goalText(info.goal_type[mode][c.goal], info.goal_value[mode][c.goal]) : GoalText{};
        s.rc.setFont(1);
        if (look.met)
            s.rc.setTextColor(136 / 255.0f, 221 / 255.0f, 15 / 255.0f, alpha);
        else
            s.rc.setTextColor(239 / 255.0f, 92 / 255.0f, 60 / 255.0f, alpha);
        // Each line keeps to its column, so neighbours never run together.
        s.centred(text.line1, s.LH, x, 0.49f * s.H, 0.25f * s.H);
        s.centred(text.line2, s.LH, x, 0.44f * s.H, 0.25f * s.H);

        float z = g.iPad ? 20.0f : 30.0f;
        if (g.iRetina)
        {
            const float tabletFilled = levelComplete ? -20.0f : -30.0f;
            z = look.met ? (g.iPad ? tabletFilled : 0.0f) : (g.iPad ? 60.0f : 80.0f);
        }
        const float off = float(i - 1);
        const float spread = off < 0 ? -off : off;
        Transform m;
        m.translate(x, s.H * (0.66f - 0.03f * spread), z)
            .rotate(kAxisZ, -5.0f * off)
            .rotate(kAxisY, 5.0f * off)
            .rotate(kAxisX, -3.0f)
            .scale(s.S * (1.3f - 0.1f * spread) * look.factor);
        drawStarModel(s, look.met ? kStarFilledModel : kStarEmptyModel, m.m, alpha, !levelComplete);
    }
}

// The right-hand button of a built-in level: next level or unlock next.
void drawNextLevelButton(Screen& s, float alpha, bool downloadedLevelComplete)
{
    const GameData& g = s.g;
    const NextLevelFace face =
        nextLevelFace(findNext(g), g.animate_level_unlock, g.level_unlock_timer, g.stars_bank);
    const Rect r = endButtonRect(EndButton::Right, downloadedLevelComplete, s.W, s.H, s.S,
                                 spritePoints(s.ctx, face.sprite));
    const bool down = isTouchInButton(g.flip_screen, s.m.touchX, s.m.touchY, r.x, r.y, r.w, r.h);
    const int32_t slot = down ? face.pressed : face.sprite;
    const Size p = spritePoints(s.ctx, slot);
    const float w = 1.13f * s.S * p.w;
    s.sprite(slot, kIdentity, r.x + r.w / 2 - w / 2, r.y, w, 1.13f * s.S * p.h, face.shade, alpha, 10);
}

// A plain button of the row, pressed while the touch lies on it.
void drawEndButton(Screen& s, EndButton b, bool downloadedLevelComplete, int32_t slot, int32_t pressed,
                   float alpha)
{
    const Rect r = endButtonRect(b, downloadedLevelComplete, s.W, s.H, s.S, spritePoints(s.ctx, slot));
    const bool down = isTouchInButton(s.g.flip_screen, s.m.touchX, s.m.touchY, r.x, r.y, r.w, r.h);
    const int32_t drawn = down ? pressed : slot;
    const Size p = spritePoints(s.ctx, drawn);
    const float w = 1.13f * s.S * p.w;
    s.sprite(drawn, kIdentity, r.x + r.w / 2 - w / 2, r.y, w, 1.13f * s.S * p.h, 1, alpha, 10);
}

void drawLevelListAndPlayAgain(Screen& s, bool downloadedLevelComplete, float alpha)
{
    drawEndButton(s, EndButton::LevelList, downloadedLevelComplete, sprites::slot("Menu-Item-LevelList.tga"),
                  sprites::slot("Menu-Item-LevelList-Pressed.tga"), alpha);
    drawEndButton(s, EndButton::PlayAgain, downloadedLevelComplete, sprites::slot("Menu-Item-PlayAgain.tga"),
                  sprites::slot("Menu-Item-PlayAgain-Pressed.tga"), alpha);
}

void drawEditLevelButton(Screen& s, float alpha)
{
    drawEndButton(s, EndButton::Right, false, sprites::slot("Menu-Item-EditLevel.tga"),
                  sprites::slot("Menu-Item-EditLevel-Pressed.tga"), alpha);
}

// Objectives are shown for levels that keep goals: not downloaded, not a test ride.
bool showsObjectives(const GameData& g, const level_info& info)
{
    return g.online_level == 0 && !g.le_can_edit && info.luid >= 0;
}

// The run's record to beat: the creator's time on a test ride, else the
// level's best in this mode. A downloaded level whose id could name another
// level's record keeps none here.
bool isNewRecord(GameData& g, const level_info& info, float shownTime)
{
    float record = 0;
    if (g.le_can_edit)
        record = g.getSaveSlotCreatorBestTime(g.actual_les);
    else if (raceKeepsNoRecords(g))
        return false;
    else if (g.player_checkpoints >= 0 && g.player_checkpoints < kCheckpointModeCount)
        record = float(info.best_time[g.player_checkpoints][0]);
    else
        return false;
    return shownTime <= record;
}

void drawRecordPlate(Screen& s, float shownTime, float alpha, bool objectives)
{
    // What is queued so far (the separator among it) goes under the plate.
    s.rc.flush();
    s.rc.setEffect(EffectDepthlessAlphaBlendColorize);
    const int32_t plate = sprites::slot("Plate-NewRecord.tga");
    const Size p = spritePoints(s.ctx, plate);
    const float w = p.w * s.S, h = p.h * s.S;
    s.rc.setTextScale(1.25f * s.LH);
    const float countWidth = s.rc.literalTextWidth(std::to_string(s.g.stars_bank).c_str());
    const StarBankArea bank = starBankArea(s.W, s.H, s.S, s.LH, s.g.polaroid_width / 4, countWidth);
    const PlatePlace place = recordPlatePlace(s.W, s.H, s.S, s.LH, w, h, objectives, bank);
    const float pw = w * place.scale, ph = h * place.scale;
    Transform t;
    t.translate(place.x, place.y, 0).rotate(kAxisZ, 15);
    s.sprite(plate, t.m.m, -pw / 2, ph / 2, pw, ph, 1, alpha, 10);

    // The time lies turned on the plate. The plate is queued on the blended
    // queue, which the pass draws at its end, while a text batch flushed with
    // its own matrix is drawn at once: the plate goes first, or it covers the
    // time. The same flush empties the font batches, so only the time turns.
    s.rc.flush();
    const char* time = s.buffered(GameData::intToTime(shownTime));
    s.rc.setTextScale(1.2f * s.LH * place.scale);
    s.rc.setTextColor(0.56f, 1.0f, 0.42f, alpha);
    const float width = s.rc.literalTextWidth(time);
    s.rc.drawLiteralText(time, 0, 0);
    Transform at;
    at.translate(place.x - width / 2, place.y - 0.02f * s.H * place.scale, 7).rotate(kAxisZ, 15);
    s.rc.flushText(at.m.m);
}

// The banked stars at the top right, the star swinging slowly.
void drawStarBank(Screen& s, float alpha)
{
    const GameData& g = s.g;
    const float Q = g.polaroid_width / 4;
    const float z = g.iPad && g.iRetina ? 30.0f : 55.0f;
    Transform t;
    t.translate(0.96f * s.W - Q / 2, 0.98f * s.H - Q / 2, z)
        .rotate(kAxisY, 20.0f * std::sin(float(frameOf(g.ianimator)) / 10.0f))
        .rotate(kAxisX, -20)
        .scale(0.4f * s.S);
    drawStarModel(s, kStarModel, t.m, alpha, false);

    const char* count = s.buffered(std::to_string(g.stars_bank));
    s.rc.setTextColor(1, 1, 1, alpha);
    s.rc.setTextScale(1.25f * s.LH);
    const float w = s.rc.literalTextWidth(count);
    s.rc.drawLiteralText(count, 0.96f * s.W - w - std::floor(1.1f * Q), std::floor(0.98f * s.H - 0.1f * Q));
}

// A star flying from the bank to the next-level button after an unlock.
void drawUnlockFlight(Screen& s)
{
    const GameData& g = s.g;
    const float Q = g.polaroid_width / 4;
    const float u = float(g.level_unlock_timer);
    const float sx = 0.96f * s.W - Q / 2, sy = 0.98f * s.H - Q / 2;
    const float gx = 0.75f * s.W, gy = 0.15f * s.H;
    float x = gx, y = gy, scale = 0, alpha = 1;
    if (u <= 10)
    {
        x = sx + (gx - sx) * u / 10;
        y = sy + (gy - sy) * u / 10;
        scale = 0.4f * s.S + 0.015f * s.S * u;
    }
    else
    {
        scale = 0.4f * s.S + 0.15f * s.S + 0.1f * s.S * (u - 10);
        alpha = std::max(0.0f, 1 - (u - 10) / 10);
    }
    Transform t;
    t.translate(x, y, 0).rotate(kAxisX, -20).scale(scale).translate(0, 0, 30);
    drawStarModel(s, kStarModel, t.m, alpha, false);
}

// The interface frame of the finish, which tells one finish's screen from the next.
int32_t finishStamp(const GameData& g)
{
    return frameOf(g.ianimator) - g.game_finished_timer;
}

StarCueClock& starCueClock()
{
    static StarCueClock clock;
    return clock;
}

} // namespace

void drawLevelComplete(GameData& g, EngineContext& ctx)
{
    if (!ctx.renderContext)
        return;
    Screen s = screenOf(g, ctx);
    const int32_t t = g.game_finished_timer;
    const float A = appearance(t);
    const level_info info = g.getActualLevelInfo();
    const bool downloaded = g.online_level != 0;

    drawDarkPanel(s, A);
    s.rc.setFont(1);
    s.rc.setTextColor(1, 1, 1, A);
    s.centred(g.actual_level_name + " completed", 1.1f * s.LH, s.W / 2, 0.98f * s.H, s.W / 2);
    s.centred(praiseWord(g.random_number), 2 * s.LH, s.W / 2, 0.93f * s.H, 0.52f * s.H);
    s.centred(". . . . . . . . . . . . . . . . . . .", 1.3f * s.LH, s.W / 2, 0.87f * s.H);
    drawVideoButton(s, A);

    const float shown =
        g.isCrashed || g.isFinished ? g.race_finished_time : float(frameOf(g.animator)) / 30.0f * 1000.0f;
    if (isNewRecord(g, info, shown))
        drawRecordPlate(s, shown, A, showsObjectives(g, info));

    if (showsObjectives(g, info))
    {
        drawObjectives(s, info,
                       completeColumns(info, g.player_checkpoints, g.new_stars, g.new_star1_id,
                                       g.new_star2_id, g.new_star3_id),
                       t, true, A);
        drawStarBank(s, A);
    }
    if (g.animate_level_unlock)
        drawUnlockFlight(s);

    int32_t cues[3] = {};
    const int32_t due =
        showsObjectives(g, info) ? starCueClock().due(finishStamp(g), t, g.new_stars, cues) : 0;
    for (int32_t i = 0; i < due; ++i)
        playSfx(ctx, cues[i], 0, g.sfx_volume);

    s.rc.setFont(1);
    if (downloaded)
        drawLevelListAndPlayAgain(s, true, A);
    else
    {
        if (g.le_can_edit)
            drawEditLevelButton(s, A);
        else
            drawNextLevelButton(s, A, false);
        drawLevelListAndPlayAgain(s, false, A);
    }
    drawLevelStats(g, ctx, A, stripTextRoom(s.H));
    s.rc.setFont(0);
}

void drawPauseMenu(GameData& g, EngineContext& ctx)
{
    if (!ctx.renderContext)
        return;
    Screen s = screenOf(g, ctx);
    const float textAlpha = float(s.m.textAlpha) / 255.0f;
    const bool userLevel = g.online_level != 0 || g.le_can_edit;

    s.rc.setFont(1);
    s.rc.setTextScale(1.1f * s.LH);
    s.rc.setTextColor(1, 1, 1, 1);
    s.scaled(sprites::slot("button_restart.tga"), 0.01f * s.W, 0.995f * s.H, s.S, 1, 6.8f);
    const int32_t resume = sprites::slot("button_resume.tga");
    s.scaled(resume, 0.99f * s.W - spritePoints(ctx, resume).w * s.S, 0.995f * s.H, s.S, 1, 6.8f);
    drawVideoButton(s, 1);
    drawDarkPanel(s, 1);
    s.rc.setFont(1);

    s.rc.setTextColor(1, 1, 1, textAlpha);
    const std::string title =
        userLevel ? g.actual_level_name : "#" + std::to_string(levelNumber(g)) + " " + g.actual_level_name;
    s.centred(title, 1.1f * s.LH, s.W / 2, 0.98f * s.H, s.W / 2);
    s.centred("GAME PAUSED", 2 * s.LH, s.W / 2, 0.93f * s.H);
    s.centred(". . . . . . . . . . . . . . . . . .", 1.3f * s.LH, s.W / 2, 0.87f * s.H);

    if (userLevel)
    {
        const std::string& creator = g.editlevel_creator;
        const std::string& editor = g.editlevel_editor;
        if (!creator.empty())
        {
            s.centred("Level Created By", 1.3f * s.LH, s.W / 2, 0.77f * s.H, s.W / 2);
            s.centred(creator, 1.5f * s.LH, s.W / 2, 0.7f * s.H, s.W / 2);
        }
        if (editor != creator && !editor.empty())
        {
            s.centred("Level Edited By", 1.3f * s.LH, s.W / 2, 0.57f * s.H, s.W / 2);
            s.centred(editor, 1.5f * s.LH, s.W / 2, 0.5f * s.H, s.W / 2);
        }
    }

    const level_info info = g.getActualLevelInfo();
    if (showsObjectives(g, info))
        drawObjectives(s, info, pauseColumns(info, g.player_checkpoints), 0, false, textAlpha);

    s.rc.setFont(0);
    if (g.le_can_edit)
        drawEditLevelButton(s, 1);
    else if (g.online_level != 0)
        drawEndButton(s, EndButton::Right, false, sprites::slot("Menu-Item-Resume.tga"),
                      sprites::slot("Menu-Item-Resume-Pressed.tga"), 1);
    else
        drawNextLevelButton(s, 1, false);
    drawLevelListAndPlayAgain(s, false, 1);
    drawLevelStats(g, ctx, 1, stripTextRoom(s.H));
}
