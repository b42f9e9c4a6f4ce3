/*
 * Hands out the version string the build defines as ZANDREL_VERSION.
 */
#include "sys/AppVersion.h"

namespace sys
{

const char* bundleVersion()
{
    return ZANDREL_VERSION;
}

} // namespace sys
