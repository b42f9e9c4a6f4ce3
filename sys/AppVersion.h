#pragma once
// The game's version as the build gives it, e.g. "1.0.0".

namespace sys
{

const char* bundleVersion();

} // namespace sys
