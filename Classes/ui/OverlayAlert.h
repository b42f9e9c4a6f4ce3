#pragma once
// The in-game alert box: a dark backdrop, a panel with the title, the
// message wrapped to the panel and up to two buttons, where AlertLayout.h
// places them.

class GameData;
struct EngineContext;

// Queues the alert while ui_alert_on is set.
void drawOverlayAlert(GameData& g, EngineContext& ctx);
