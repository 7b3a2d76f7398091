#pragma once

#include <string>
#include <string_view>

namespace ds {

/// The game's shaders are written once, in GLSL 3.30 core, each starting with this line.
inline constexpr std::string_view kGlslSourceVersion = "#version 330 core\n";

/// What replaces that line before a shader reaches the driver, chosen by the build: the desktop
/// keeps it; OpenGL ES 3.0 (WebGL 2) gets GLSL ES 3.00 with the precision ES requires, high
/// everywhere so that depth, fog and the blur's motion vectors match the desktop.
#if defined(DUNESTRIKE_GLES)
inline constexpr std::string_view kGlslPreamble =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";
#else
inline constexpr std::string_view kGlslPreamble = kGlslSourceVersion;
#endif

/// `source` with its leading version line replaced by the build's preamble; a source without
/// that line is returned unchanged (the driver will name what is wrong with it).
inline std::string glslForDriver(std::string_view source) {
    if (!source.starts_with(kGlslSourceVersion)) return std::string(source);
    std::string text(kGlslPreamble);
    text += source.substr(kGlslSourceVersion.size());
    return text;
}

}  // namespace ds
