#pragma once
// The gameplay-video recorder. The game reaches the one installed recorder
// through `videoRecorder()`; until the platform shell or a test installs
// one, it is `UnsupportedVideoRecorder`, since this platform records no
// gameplay video.

namespace sys
{

class VideoRecorder
{
  public:
    virtual ~VideoRecorder() = default;

    virtual bool isRecordingSupported() const = 0;
    virtual bool isRecording() const = 0;
    virtual bool isPaused() const = 0;
    // Pauses a running recording; nothing when none runs.
    virtual void pauseRecording() = 0;
    // The rest of what the race's video buttons ask; a recorder that cannot
    // record does nothing for any of them.
    virtual void startRecording() {}
    virtual void resumeRecording() {}
    // One entry of text attached to the current recording.
    virtual void attachRecordingData(const char* /*key*/, const char* /*value*/) {}
    virtual void playLastRecording() {}
    virtual void showRecorderView() {}
};

// Never records: every question answers no and a pause does nothing.
class UnsupportedVideoRecorder final : public VideoRecorder
{
  public:
    bool isRecordingSupported() const override { return false; }
    bool isRecording() const override { return false; }
    bool isPaused() const override { return false; }
    void pauseRecording() override {}
};

// The installed recorder, or the unsupported one. The caller keeps ownership
// of what it installs; null puts the unsupported one back.
VideoRecorder& videoRecorder();
void setVideoRecorder(VideoRecorder* recorder);

} // namespace sys
