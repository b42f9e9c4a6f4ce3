#pragma once
// The screens the overlay calls that are not built yet. Each draws nothing
// until its own file takes its place: the screen's change removes its line
// here and in PendingScreens.cpp.

class GameData;
struct EngineContext;
