#pragma once

#include <glm/mat4x4.hpp>

namespace ds {

/// A 4×4 matrix of the render layer (column-major, column vectors: `m * v`).
using Mat4 = glm::mat4;

}  // namespace ds
