#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Result.h"
#include "platform/render/gl/GlName.h"

namespace ds {

/// A linked vertex + fragment shader program (GLSL 3.30 core). Move-only; dies before the context.
class GlProgram {
public:
    /// Compiles and links; the error names the stage (`label` prefixes it) and carries GL's log.
    static Result<GlProgram> build(std::string_view label, std::string_view vertexSource,
                                   std::string_view fragmentSource);

    /// Programs built so far in this process (a frame that built some hands the compilers' freed
    /// memory back at its end).
    static std::uint64_t buildCount();

    GLuint id() const { return m_program.get(); }
    /// -1 when the program has no such active uniform.
    GLint uniform(const char* name) const { return glGetUniformLocation(m_program.get(), name); }

private:
    GlProgramName m_program;
};

}  // namespace ds
