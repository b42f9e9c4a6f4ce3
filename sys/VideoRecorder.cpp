/*
 * Holds one unowned pointer that setVideoRecorder replaces and videoRecorder reads afresh on each
 * call, falling back to a shared static stand-by.
 */
#include "sys/VideoRecorder.h"

namespace sys
{

namespace
{

VideoRecorder*& installed()
{
    static VideoRecorder* recorder = nullptr;
    return recorder;
}

} // namespace

VideoRecorder& videoRecorder()
{
    static UnsupportedVideoRecorder unsupported;
    VideoRecorder* r = installed();
    return r != nullptr ? *r : unsupported;
}

void setVideoRecorder(VideoRecorder* recorder)
{
    installed() = recorder;
}

} // namespace sys
