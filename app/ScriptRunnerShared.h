#pragma once

// Private to app: what the files of ScriptRunner share (the commands live in ScriptRunner.cpp,
// ScriptControls.cpp, ScriptExpectations.cpp and ScriptDevice.cpp).

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Result.h"

namespace ds {
class Engine;
class SceneObject;
}  // namespace ds

namespace app::detail {

inline constexpr double kFramesPerSecond = 60.0;

inline ds::Error scriptError(std::string message) { return ds::Error{std::move(message)}; }

ds::Status needWords(const std::vector<std::string>& words, std::size_t count, std::string_view usage);

std::string quoteIfNeeded(const std::string& text);

/// `Parent/Child/Name`: the named object and, above it, a chain of parents with those names (the
/// first name may sit anywhere in the tree). A plain name is a path of one.
ds::Result<std::vector<std::string>> parseObjectPath(const std::string& text);

struct PathMatch {
    ds::SceneObject* active = nullptr;  ///< the first shown object on the path
    bool any = false;                   ///< some live object is on the path, shown or not
};

PathMatch matchPath(const ds::Engine& engine, const std::vector<std::string>& names);

/// The active object at `path` (a name or `Parent/Child`); nullptr when only inactive ones exist;
/// an error when none does.
ds::Result<ds::SceneObject*> findNamedObject(const ds::Engine& engine, const std::string& path);

}  // namespace app::detail
