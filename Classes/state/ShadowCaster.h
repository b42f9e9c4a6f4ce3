#pragma once
// Shadow-caster record of one shadow-casting mesh.

struct ShadowCaster
{
};
