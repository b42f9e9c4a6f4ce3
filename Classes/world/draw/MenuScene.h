#pragma once
// The main menu's 3D scene: the menu model circling slowly under a
// flickering light, with the chosen rider's nodes and the chooser captions.

struct WorldDraw;

void drawMenuScene(const WorldDraw& w);
