// The render passes of one frame: black until the start-up is done (with the
// render device set up once), then the optional shadow-map pass, the main
// 3D pass and the 2D overlay, and the frame's draw counts.
#include <GLES2/gl2.h>

#include <cstdio>

#include "game/FrameDriver.h"
#include "render/RenderContext.h"
#include "state/EngineContext.h"
#include "state/GameData.h"
#include "xt/base/Log.h"
#include "xt/base/Mat4.h"
#include "xt/base/Matrix.h"
#include "xt/gles2/RenderDevice.h"

namespace
{

constexpr int32_t kShadowMapSize = 1024;
constexpr int32_t kStencilClear = 0x80; // the overlay darkens pixels whose stencil differs

// Clip space to texture space: scale and offset 0.5 on x, y and z.
xt::Matrix4 biasMatrix()
{
    xt::Matrix4 b = xt::Matrix4::identity();
    b[0] = b[5] = b[10] = 0.5f;
    b[12] = b[13] = b[14] = 0.5f;
    return b;
}

} // namespace

void OpenGLRenderer::render()
{
    GameData& g = m_game;
    EngineContext* ctx = EngineContext::instance();

    if (!m_startupComplete || !m_loaderHeld || !ctx)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (m_loaderHeld && ctx && !m_deviceInitialised)
        {
            xt::RenderDevice::init();
            if (ctx->renderContext && ctx->resources)
            {
                const int32_t r = ctx->renderContext->init(*ctx->resources, ctx->resourcePath.c_str());
                xt::logPrintf("[INFO] RenderContext::init returned %d\n", r);
                if (g.shadowmaps_on)
                    ctx->renderContext->createShadowMap(kShadowMapSize, kShadowMapSize);
            }
            m_deviceInitialised = true;
        }
        return;
    }
    if (g.shutting_down || !ctx->renderContext)
        return;
    RenderContext& rc = *ctx->renderContext;

    xt::RenderDevice::resetStats();
    static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    xt::RenderDevice::clear(1, ctx->clearColor ? ctx->clearColor : kBlack, 1, 1, kStencilClear, 1.0f);

    xt::Matrix4 lightMatrix = xt::Matrix4::identity();
    const xt::Matrix4 ortho = xt::orthoMatrix(-5.0f, 15.0f, -10.0f, 10.0f, -10.0f, 40.0f);
    if (g.shadowmaps_on)
    {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        rc.bindShadowMap();
        // M = B x O x L x (P x V)^-1; a product that cannot be inverted stays as it is.
        xt::Matrix4 pv;
        mat4Copy(pv.data(), ctx->projection);
        mat4Multiply(pv.data(), g.m_view);
        xt::invertMatrix(pv);
        lightMatrix = biasMatrix();
        mat4Multiply(lightMatrix.data(), ortho.data());
        mat4Multiply(lightMatrix.data(), ctx->lightView);
        mat4Multiply(lightMatrix.data(), pv.data());

        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        rc.begin3D();
        rc.setEffect(EffectShadowMapOpaque);
        xt::Matrix4 lightView;
        mat4Copy(lightView.data(), ctx->lightView);
        drawScene(m_scene, g, *ctx, lightView.data(), ortho.data(), EffectShadowMapOpaque,
                  lightMatrix.data());
        rc.flush();
        rc.end3D();
        rc.bindScreen();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glViewport(0, 0, g.screen_max_x, g.screen_max_y);
    }

    // Copies: the passes may not change the camera's matrices.
    xt::Matrix4 view;
    xt::Matrix4 projection;
    mat4Copy(view.data(), g.m_view);
    mat4Copy(projection.data(), ctx->projection);
    rc.begin3D();
    if (!g.shadowmaps_on)
    {
        drawScene(m_scene, g, *ctx, view.data(), projection.data(), EffectOpaque, lightMatrix.data());
    }
    else
    {
        rc.setLight(ctx->light);
        rc.setEffect(EffectOpaqueShadow);
        rc.setDepthRange(0.0f, 10.0f);
        rc.setLightMatrix(lightMatrix.data());
        rc.setShadowMapUniforms(rc.shadowMapTexture());
        drawScene(m_scene, g, *ctx, view.data(), projection.data(), EffectOpaqueShadow, lightMatrix.data());
    }
    rc.end3D();

    const xt::RenderStats after3D = xt::RenderDevice::stats();
    rc.begin2D();
    rc.setEffect(EffectDepthlessAlphaBlendColorize);
    if (m_screens.drawOverlay)
        m_screens.drawOverlay(g, *ctx);
    rc.end2D();

    const xt::RenderStats& after2D = xt::RenderDevice::stats();
    ctx->frameStats[0] = int32_t(after3D.triangleIndices / 3);
    ctx->frameStats[1] = int32_t(after3D.drawCalls);
    ctx->frameStats[2] = int32_t(after2D.triangleIndices / 3) - ctx->frameStats[0];
    ctx->frameStats[3] = int32_t(after2D.drawCalls) - ctx->frameStats[1];
}
