#pragma once
// Particles of the race.

struct ParticleTables
{
};
