// The effect file parser on arbitrary text: every input either parses or
// throws a ParseError; nothing else may happen.

#include <cstddef>
#include <cstdint>
#include <string>

#include "xt/base/Exception.h"
#include "xt/fx/EffectParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The parser takes a terminated text, as the loader reads it.
    const std::string text(reinterpret_cast<const char*>(data), size);
    try
    {
        xt::EffectParser parser;
        xt::RefPtr<xt::Effect> effect = parser.parse("fuzz.xtfx", text.c_str());
        // Walk what was built, as the loader and the render layer will.
        for (const xt::RefPtr<xt::Technique>& technique : effect->techniques)
            for (const xt::RefPtr<xt::Pass>& pass : technique->passes)
                if (pass->source.empty() || pass->line < 0)
                    __builtin_trap();
    }
    catch (const xt::ParseError& e)
    {
        if (e.message.find("Parse error in fuzz.xtfx:") != 0)
            __builtin_trap();
    }
    return 0;
}
