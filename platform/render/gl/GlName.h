#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>  // WebGL 2, through Emscripten's bindings
#else
#include <epoxy/gl.h>
#endif

#include <utility>

namespace ds {

/// Owns one OpenGL object name and deletes it with `Delete` (a function of the name). Move-only;
/// an empty owner holds 0. Owners must die while their context is current: declare them after
/// the window that holds the context.
template <void (*Delete)(GLuint)>
class GlName {
public:
    GlName() = default;
    explicit GlName(GLuint name) : m_name(name) {}
    ~GlName() { reset(); }
    GlName(GlName&& other) noexcept : m_name(std::exchange(other.m_name, 0)) {}
    GlName& operator=(GlName&& other) noexcept {
        std::swap(m_name, other.m_name);
        return *this;
    }

    GLuint get() const { return m_name; }
    explicit operator bool() const { return m_name != 0; }
    void reset() {
        if (m_name != 0) Delete(std::exchange(m_name, 0));
    }

private:
    GLuint m_name = 0;
};

namespace gl {
inline void deleteBuffer(GLuint name) { glDeleteBuffers(1, &name); }
inline void deleteVertexArray(GLuint name) { glDeleteVertexArrays(1, &name); }
inline void deleteTexture(GLuint name) { glDeleteTextures(1, &name); }
inline void deleteProgram(GLuint name) { glDeleteProgram(name); }
inline void deleteShader(GLuint name) { glDeleteShader(name); }
inline void deleteSampler(GLuint name) { glDeleteSamplers(1, &name); }

inline GLuint genBuffer() { GLuint n = 0; glGenBuffers(1, &n); return n; }
inline GLuint genVertexArray() { GLuint n = 0; glGenVertexArrays(1, &n); return n; }
inline GLuint genTexture() { GLuint n = 0; glGenTextures(1, &n); return n; }
inline GLuint genSampler() { GLuint n = 0; glGenSamplers(1, &n); return n; }
}  // namespace gl

using GlBuffer = GlName<&gl::deleteBuffer>;
using GlVertexArray = GlName<&gl::deleteVertexArray>;
using GlTexture = GlName<&gl::deleteTexture>;
using GlProgramName = GlName<&gl::deleteProgram>;
using GlShaderName = GlName<&gl::deleteShader>;
using GlSampler = GlName<&gl::deleteSampler>;

}  // namespace ds
