#include "platform/physics/TriangleMesh.h"

#include <cmath>

#include <fmt/format.h>

namespace ds {

Status TriangleMesh::validate(const std::string& name) const {
    if (indices.size() % 3 != 0) {
        return Error{fmt::format("{}: mesh has {} indices, not a multiple of 3", name, indices.size())};
    }
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= positions.size()) {
            return Error{fmt::format("{}: index {} is {}, past the {} positions", name, i, indices[i], positions.size())};
        }
    }
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Vec3& p = positions[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            return Error{fmt::format("{}: position {} is not finite", name, i)};
        }
    }
    return okStatus();
}

}  // namespace ds
