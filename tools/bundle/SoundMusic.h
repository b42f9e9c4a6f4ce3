#pragma once
// The bundle's music tracks: short loops of chords rendered around a ring,
// so each track's end runs into its start without a seam.

#include "tools/bundle/Bundle.h"

namespace bundle
{

void writeMusic(const BundlePaths& paths);

} // namespace bundle
