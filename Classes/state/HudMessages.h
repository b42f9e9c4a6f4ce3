#pragma once
// HUD messages, speech bubbles and the contact list.

struct HudTables
{
};
