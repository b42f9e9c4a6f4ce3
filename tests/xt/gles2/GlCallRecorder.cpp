/*
 * Logs GL calls on their way to the driver. The linker redirects a listed function to its __wrap_
 * version, which hands the name and chosen arguments to record() and then forwards the call
 * through __real_. record() appends to the live recorder found in g_active, or drops the entry if
 * there is none. The query methods scan that list in call order and leave it unchanged.
 */
#include "GlCallRecorder.h"

#include <cassert>

namespace gltest
{
namespace
{
// A global because the wrappers are plain C functions with no way to receive a recorder. It does
// not own the object; the constructor sets it and the destructor clears it.
GlCallRecorder* g_active = nullptr;

void record(const char* name, std::vector<int64_t> args = {})
{
    if (g_active)
        g_active->add(GlCall{name, std::move(args)});
}

// Scaling by 1000 and cutting towards zero gives 250 for 0.25 and 0 for 0.0004. Tests must compare
// against the scaled number.
int64_t asInt(float f)
{
    return int64_t(f * 1000.0f);
} // floats kept to three decimals
} // namespace

GlCallRecorder::GlCallRecorder()
{
    // A second live recorder would take the pointer over, and its destructor would then leave the
    // first one receiving nothing.
    assert(g_active == nullptr);
    g_active = this;
}

GlCallRecorder::~GlCallRecorder()
{
    g_active = nullptr;
}

std::vector<std::string> GlCallRecorder::names() const
{
    std::vector<std::string> out;
    for (const GlCall& c : m_calls)
        out.push_back(c.name);
    return out;
}

int GlCallRecorder::count(const std::string& name) const
{
    int n = 0;
    for (const GlCall& c : m_calls)
        n += c.name == name;
    return n;
}

std::vector<GlCall> GlCallRecorder::named(const std::string& name) const
{
    // Copies are returned, so the result stays valid after reset() or further calls.
    std::vector<GlCall> out;
    for (const GlCall& c : m_calls)
        if (c.name == name)
            out.push_back(c);
    return out;
}

} // namespace gltest

using gltest::asInt;
using gltest::record;

// Each wrapper records, then calls the real entry point.
extern "C"
{
// params is the parameter list, call the forwarded arguments and the rest what gets recorded. The
// parentheses keep the commas of the first two inside one macro argument. C linkage is needed so
// that the linker finds the unmangled names. Floats must pass through asInt, since braces reject a
// narrowing conversion to int64_t.
#define GLTEST_WRAP(ret, fn, params, call, ...)                                                              \
    ret __real_##fn params;                                                                                  \
    ret __wrap_##fn params                                                                                   \
    {                                                                                                        \
        record(#fn, {__VA_ARGS__});                                                                          \
        return __real_##fn call;                                                                             \
    }

    // Recorded positions follow the last arguments of each line, not always the GL signature:
    // glDrawElements keeps all four, so args[1] is the index count, while glTexImage2D leaves out
    // target, border and pixels. A new entry also needs its name in the linker's wrap list.
    GLTEST_WRAP(void, glEnable, (GLenum cap), (cap), cap)
    GLTEST_WRAP(void, glDisable, (GLenum cap), (cap), cap)
    GLTEST_WRAP(void, glUseProgram, (GLuint p), (p), p)
    GLTEST_WRAP(void, glBindBuffer, (GLenum t, GLuint b), (t, b), t, b)
    GLTEST_WRAP(void, glEnableVertexAttribArray, (GLuint i), (i), i)
    GLTEST_WRAP(void, glDisableVertexAttribArray, (GLuint i), (i), i)
    GLTEST_WRAP(void, glActiveTexture, (GLenum u), (u), u)
    GLTEST_WRAP(void, glBindTexture, (GLenum t, GLuint n), (t, n), t, n)
    GLTEST_WRAP(void, glCullFace, (GLenum m), (m), m)
    GLTEST_WRAP(void, glPolygonOffset, (GLfloat f, GLfloat u), (f, u), asInt(f), asInt(u))
    GLTEST_WRAP(void, glDepthMask, (GLboolean f), (f), f)
    GLTEST_WRAP(void, glDepthFunc, (GLenum f), (f), f)
    GLTEST_WRAP(void, glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d), a, b, c, d)
    GLTEST_WRAP(void, glBlendEquationSeparate, (GLenum a, GLenum b), (a, b), a, b)
    GLTEST_WRAP(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a), r, g,
                b, a)
    GLTEST_WRAP(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), asInt(r),
                asInt(g), asInt(b), asInt(a))
    GLTEST_WRAP(void, glClearDepthf, (GLfloat d), (d), asInt(d))
    GLTEST_WRAP(void, glClearStencil, (GLint s), (s), s)
    GLTEST_WRAP(void, glClear, (GLbitfield m), (m), m)
    GLTEST_WRAP(void, glDrawElements, (GLenum m, GLsizei n, GLenum t, const void* p), (m, n, t, p), m, n, t,
                int64_t(intptr_t(p)))
    GLTEST_WRAP(void, glUniform1i, (GLint l, GLint v), (l, v), l, v)
    GLTEST_WRAP(void, glUniform4fv, (GLint l, GLsizei n, const GLfloat* v), (l, n, v), l, n)
    GLTEST_WRAP(void, glUniformMatrix4fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v),
                l, n)
    GLTEST_WRAP(void, glTexParameteri, (GLenum t, GLenum p, GLint v), (t, p, v), t, p, v)
    GLTEST_WRAP(void, glTexImage2D,
                (GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum ty,
                 const void* p),
                (t, l, i, w, h, b, f, ty, p), l, i, w, h, f, ty)
    GLTEST_WRAP(void, glCompressedTexImage2D,
                (GLenum t, GLint l, GLenum i, GLsizei w, GLsizei h, GLint b, GLsizei s, const void* p),
                (t, l, i, w, h, b, s, p), l, i, w, h, s)
}
