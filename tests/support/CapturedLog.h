#pragma once
// What the engine logs while one of these lives, for tests that check a
// line was (or was not) written. One at a time; single-threaded use.

#include <cstddef>
#include <string>
#include <string_view>

#include "xt/base/Log.h"

namespace support
{

class CapturedLog
{
  public:
    CapturedLog()
    {
        xt::setLogSink([](const char* text, void* self) { static_cast<CapturedLog*>(self)->m_text += text; },
                       this);
    }
    ~CapturedLog() { xt::setLogSink(nullptr, nullptr); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    const std::string& text() const { return m_text; }
    size_t count(std::string_view what) const
    {
        size_t n = 0;
        for (size_t at = m_text.find(what); at != std::string::npos; at = m_text.find(what, at + what.size()))
            ++n;
        return n;
    }

  private:
    std::string m_text;
};

} // namespace support
