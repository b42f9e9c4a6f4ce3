#pragma once
// Records the GL calls the engine makes, through the linker's --wrap of the
// listed GL entry points (see CMakeLists.txt). Calls still reach GL.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gltest
{

struct GlCall
{
    std::string name;
    std::vector<int64_t> args; // enums, names and sizes; floats as written
};

// Records while alive; one at a time.
class GlCallRecorder
{
  public:
    GlCallRecorder();
    ~GlCallRecorder();
    GlCallRecorder(const GlCallRecorder&) = delete;
    GlCallRecorder& operator=(const GlCallRecorder&) = delete;

    const std::vector<GlCall>& calls() const { return m_calls; }
    std::vector<std::string> names() const;
    int count(const std::string& name) const;
    // The calls of that name, in order.
    std::vector<GlCall> named(const std::string& name) const;
    void reset() { m_calls.clear(); }

    void add(GlCall call) { m_calls.push_back(std::move(call)); }

  private:
    std::vector<GlCall> m_calls;
};

} // namespace gltest
