#include "platform/render/gl/GlProgram.h"

#include <string>

#include <fmt/format.h>

#include "platform/core/FreedMemory.h"
#include "platform/render/gl/GlslVersion.h"

namespace ds {

namespace {

std::uint64_t g_builds = 0;

Result<GlShaderName> compile(std::string_view label, GLenum stage, std::string_view written) {
    GlShaderName shader(glCreateShader(stage));
    const std::string source = glslForDriver(written);
    const char* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader.get(), 1, &text, &length);
    glCompileShader(shader.get());
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    GLint logLength = 0;
    glGetShaderiv(shader.get(), GL_INFO_LOG_LENGTH, &logLength);
    std::string log(static_cast<std::size_t>(logLength > 0 ? logLength : 1), '\0');
    glGetShaderInfoLog(shader.get(), logLength, nullptr, log.data());
    return Error{fmt::format("{}: {} shader does not compile: {}", label,
                             stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.c_str())};
}

}  // namespace

Result<GlProgram> GlProgram::build(std::string_view label, std::string_view vertexSource,
                                   std::string_view fragmentSource) {
    ++g_builds;
    // The software renderer's compiler leaves megabytes of freed memory in the allocator's pages
    // after each program (and each draw-time variant). A race's first frame compiles a dozen of
    // them on a machine without a warm shader cache, and each grows on top of the last one's
    // leavings unless they are handed back first.
    releaseFreedMemory();
    auto vertex = compile(label, GL_VERTEX_SHADER, vertexSource);
    if (!vertex.ok()) return vertex.error();
    auto fragment = compile(label, GL_FRAGMENT_SHADER, fragmentSource);
    if (!fragment.ok()) return fragment.error();
    GlProgram program;
    program.m_program = GlProgramName(glCreateProgram());
    glAttachShader(program.id(), vertex.value().get());
    glAttachShader(program.id(), fragment.value().get());
    glLinkProgram(program.id());
    glDetachShader(program.id(), vertex.value().get());
    glDetachShader(program.id(), fragment.value().get());
    GLint linked = GL_FALSE;
    glGetProgramiv(program.id(), GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) return program;
    GLint logLength = 0;
    glGetProgramiv(program.id(), GL_INFO_LOG_LENGTH, &logLength);
    std::string log(static_cast<std::size_t>(logLength > 0 ? logLength : 1), '\0');
    glGetProgramInfoLog(program.id(), logLength, nullptr, log.data());
    return Error{fmt::format("{}: program does not link: {}", label, log.c_str())};
}

std::uint64_t GlProgram::buildCount() { return g_builds; }

}  // namespace ds
