#pragma once
// The asset loader on Mesa's ES 2.0 context over a bundle folder (the built
// one unless a test gives another): the engine block as the frame driver
// builds it, the render device and the render layer set up, and the loader
// torn down again after the test. The log of what a test runs is captured.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/GlContext.h"

struct EngineContext;
namespace xt
{
class ResourceManager;
}

namespace support
{

class LoaderTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the block over the folder ("" = the built bundle) and the
    // render layer, then runs the loader's init with the log captured.
    void start(bool lowRes = false, const std::string& bundle = "");
    // Ends what start began: the loader's teardown.
    void stop();

    // Runs f with standard output captured; returns what it printed.
    template <typename F> std::string logOf(F f)
    {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }

    EngineContext& ctx();
    xt::ResourceManager& resources();

    std::string initLog;
    bool initResult = false;

  private:
    std::unique_ptr<GlContext> m_gl;
    bool m_started = false;
};

// The lines of a log that complain ("not found", "ERROR", "WARNING").
std::string complaints(const std::string& log);
// GL texture names alive now (names 1 to 4096 checked).
int liveTextureCount();
// Every atlas entry's page is null or a texture the manager still holds.
bool everyEntryOnALivePage(const xt::ResourceManager& resources);
// A folder of links to every file of the built bundle but the ones named
// (relative paths); removed with the object.
class BundleWithout
{
  public:
    explicit BundleWithout(std::initializer_list<std::string> omitted);
    ~BundleWithout();
    const std::string& root() const { return m_root; }

  private:
    std::string m_top;
    std::string m_root;
};

} // namespace support
