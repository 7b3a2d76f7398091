#pragma once

#include <iosfwd>

namespace ds {
class Engine;
}

namespace app {

/// Prints the active scene and the objects kept across loads: each object with its tag, layer
/// and state, each component with every declared field.
void dumpScene(const ds::Engine& engine, std::ostream& out);

}  // namespace app
