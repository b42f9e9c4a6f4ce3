/*
 * Draws the main menu's model as a lit scene, node by node. A draw first works out an offset for
 * the whole model: a slow ellipse normally, or an eased move to a fixed spot once the character
 * chooser is open. It then steps the flicker state kept in the scene renderer, which feeds both
 * the light and the flames. Node names decide the rest: the effect, the opacity and whether the
 * node is shown at all.
 */
#include "world/draw/MenuScene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/ModelImport.h"
#include "render/RenderContext.h"
#include "state/Animations.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/draw/DrawMath.h"
#include "world/draw/WorldDraw.h"
#include "xt/gles2/Texture.h"

namespace
{

bool contains(const xt::String& name, const char* part)
{
    return std::strstr(name.c_str(), part) != nullptr;
}

// Matched as substrings, so a longer node name that contains one of these entries is blended too.
const char* const kBlendedNodes[] = {
    "bike_back_wheel_spikes",
    "bike_front_wheel_spikes",
    "OrvaldSelected-ChoosePlayer",
    "RaruvurSelected-ChoosePlayer",
    "RavedSelected-ChoosePlayer",
    "VuvedaviSelected-ChoosePlayer",
    "RaruvurSelected-Speech",
    "VuvedaviSelected-Speech",
    "Flame-01",
    "Flame-02",
    "Shadow01",
    "Godray01",
    "Godray02",
};
const char* const kAboutHidden[] = {
    "OrvaldSelected-ChoosePlayer",   "RaruvurSelected-ChoosePlayer", "RavedSelected-ChoosePlayer",
    "VuvedaviSelected-ChoosePlayer", "RaruvurSelected-Speech",       "VuvedaviSelected-Speech",
};
// The index is the player_character value: with 2, nodes marked "RaruvurSelected" are kept and the
// other marked ones dropped.
const char* const kCharacterMarkers[6] = {
    "YoungOrvaldSelected", "OrvaldOrvaldSelected", "RaruvurSelected",
    "RavedSelected",       "VuvedaviSelected",     "ZuZuvuSelected",
};

void menuOffset(const WorldDraw& w, float t[3])
{
    const GameData& game = w.game;
    const float m = game.mainMenuTimer;
    // On this one frame of the move the ellipse is still used and its point is stored. Later
    // frames blend away from that stored point, so the model leaves from where it was last seen
    // instead of jumping.
    const bool firstMoveFrame = game.le_cam_change_timer == game.le_cam_change_duration - 1;
    if (!game.character_menu_on || firstMoveFrame)
    {
        t[0] = 120.0f * std::cos(0.3f * m) - 100.0f;
        t[1] = 30.0f * std::sin(0.3f * m);
        t[2] = 0.0f;
        if (game.character_menu_on)
            for (int i = 0; i < 3; ++i)
                w.scene.menuOffsetSaved[i] = t[i];
        return;
    }
    // k eases from 1 to 0 as the timer runs down: timer == duration gives sin(pi/2) and k = 1,
    // half the duration gives 0.5, and 0 gives the fixed end point. The duration test keeps the
    // division away from zero.
    float k = 0.0f;
    if (game.le_cam_change_timer > 0 && game.le_cam_change_duration != 0)
        k = float((std::sin(M_PI * double(game.le_cam_change_timer) / double(game.le_cam_change_duration) -
                            M_PI / 2) +
                   1.0) /
                  2.0);
    const float* saved = w.scene.menuOffsetSaved;
    t[0] = k * (saved[0] - 15.220428f) + 15.220428f;
    t[1] = k * (saved[1] + 8.382464f) - 8.382464f;
    t[2] = k * saved[2];
}

// The caption uses only half of the move. With a duration of 20, opening the chooser fades it from
// 1 at timer 20 through 0.5 at 15 to 0 at 10; closing keeps it at 0 until 10, then reaches 0.5 at
// 5 and 1 at 0.
float captionAlpha(const GameData& game)
{
    const float t = float(game.le_cam_change_timer);
    const float half = float(game.le_cam_change_duration) / 2.0f;
    float a;
    if (game.character_menu_on)
        a = t > half ? t / half - 1.0f : 0.0f;
    else if (t <= 0)
        a = 1.0f;
    else
        a = t > half ? 0.0f : 1.0f - t / half;
    return a < 0.0f ? 0.0f : a;
}

// A node that carries no marker belongs to every character. One that carries several is shown if
// any of them is the current character's.
bool shownForCharacter(const xt::String& name, int32_t character)
{
    bool any = false;
    for (int32_t c = 0; c < 6; ++c)
        if (contains(name, kCharacterMarkers[c]))
        {
            any = true;
            if (c == character)
                return true;
        }
    return !any;
}

} // namespace

void drawMenuScene(const WorldDraw& w)
{
    const RenderModel* model = w.engine.menuModel;
    if (!model)
        return;
    const GameData& game = w.game;
    float t[3];
    menuOffset(w, t);

    SceneRenderer& scene = w.scene;
    // A brightness between 0.5 and 1.0, in steps of 0.1, is held for 1 to 10 draws before a new
    // one is picked.
    if (scene.flickerCountdown < 1)
    {
        scene.flickerCountdown = std::rand() % 10 + 1;
        scene.flickerValue = float(std::rand() % 6) * 0.1f + 0.5f;
    }
    --scene.flickerCountdown;
    w.render.setLight(w.engine.light);
    w.render.setLightIntensity(scene.flickerValue);

    const draw::Mat4 base =
        draw::multiply(draw::fromFloats(scene.viewMatrix), draw::translation(t[0], t[1], t[2]));
    for (int32_t i = model->nodeCount(); i-- > 0;)
    {
        const xt::String& name = model->nodeNames[i];
        TextureEntry* texture = findSprite(w, model->textureNames[i].c_str());
        const draw::Mat4 matrix = draw::multiply(base, model->frameMatrices[i][0]);
        double a = 1.0;

        bool blended = false;
        for (const char* part : kBlendedNodes)
            blended = blended || contains(name, part);
        if (blended)
        {
            w.render.setLightCube(nullptr);
            w.render.setEffect(EffectAlphaTestAndBlendColorize);
            // Each flame node rolls its own value on top of the shared flicker. At flicker 0.5 a
            // roll of 2 gives 0.4 + 0.4 = 0.8 and draws translucent; a roll of 4 gives 1.2 and
            // takes the opaque path below.
            if (contains(name, "Flame-01") || contains(name, "Flame-02"))
                a = double(scene.flickerValue) * 0.8 + double(std::rand() % 11) * 0.2;
        }
        else if (contains(name, "OrvaldSelected-Bartender-Body") && game.iRetina)
            w.render.setEffect(EffectTest);
        else
            selectPassEffect(w);

        if (contains(name, "OrvaldSelected-ChoosePlayer"))
            a = captionAlpha(game);
        if (!shownForCharacter(name, game.player_character))
            continue;
        bool hidden = false;
        if (game.about_on)
            for (const char* part : kAboutHidden)
                hidden = hidden || contains(name, part);
        if (hidden || a <= 0.0)
            continue;
        if (a >= 1.0)
            w.render.drawGeometry(model->geometries[i], texture, matrix.m);
        else
            w.render.drawGeometryAlpha(model->geometries[i], texture, matrix.m, float(a));
    }
}
