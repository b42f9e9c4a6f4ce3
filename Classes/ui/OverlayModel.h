#pragma once
// A small 3D model drawn into the overlay, such as the stars over a level
// card: every mesh but the outline guides ("lee_" nodes), last first, each
// with its material's texture, under the effect in use. Screens select the
// depth-writing blend effect around it and go back to the overlay's own.

struct EngineContext;
struct RenderModel;

// matrix: 16 floats placing the model in overlay pixels. Nothing without a model.
void drawOverlayModel(EngineContext& ctx, const RenderModel* model, const float* matrix, float alpha);
