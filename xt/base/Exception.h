#pragma once
// The engine's exception family. The message is read from `message`; what()
// is the standard one.

#include <exception>

#include "xt/base/String.h"

namespace xt
{

class Exception : public std::exception
{
  public:
    explicit Exception(const char* text) : message(text) {}
    explicit Exception(const String& text) : message(text) {}

    String message;
};

// A file or image that cannot be opened or read.
class IOException : public Exception
{
  public:
    using Exception::Exception;
};

// A shader stage that does not compile; keeps what the compiler was given and said.
class CompileError : public Exception
{
  public:
    CompileError(const String& text, const String& shaderName, const String& sourceText,
                 const String& compilerLog)
        : Exception(text), name(shaderName), source(sourceText), log(compilerLog)
    {
    }

    String name;
    String source;
    String log;
};

// An effect file that does not parse; the message shows where.
class ParseError : public Exception
{
  public:
    using Exception::Exception;
};

} // namespace xt
