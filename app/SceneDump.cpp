/*
 * Writes the engine's scenes as indented text, walking from each root object down through its
 * children. Each level adds two spaces, and an object's components and fields are listed before
 * its children.
 */
#include "app/SceneDump.h"

#include <ostream>

#include <fmt/format.h>

#include "platform/core/Engine.h"

namespace app {

namespace {

void dumpObject(const ds::SceneObject& object, int depth, std::ostream& out) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    // "inactive parent" means that the object's own flag is on but something above it is switched
    // off.
    out << fmt::format("{}{} [tag {}, layer {}, {}]\n", indent, object.name(), object.tag(), object.layer(),
                       object.activeInHierarchy() ? "active" : (object.activeSelf() ? "inactive parent" : "inactive"));
    for (const auto& component : object.components()) {
        if (component->isDestroying()) continue;
        const ds::TypeInfo& type = component->type();
        out << fmt::format("{}  - {}\n", indent, type.name());
        for (const ds::FieldInfo* field : type.allFields()) {
            out << fmt::format("{}      {} = {}\n", indent, field->name, ds::formatReading(field->read(*component)));
        }
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) dumpObject(object.child(i), depth + 1, out);
}

}  // namespace

void dumpScene(const ds::Engine& engine, std::ostream& out) {
    for (const ds::Scene* scene : {&engine.activeScene(), &engine.keptScene()}) {
        // The active scene gets its heading even when empty; the kept scene is left out then.
        if (scene == &engine.keptScene() && scene->roots().empty()) continue;
        out << fmt::format("scene \"{}\" (build index {})\n", scene->name(), scene->buildIndex());
        for (const auto& root : scene->roots()) {
            // Roots being destroyed are skipped together with everything below them.
            if (!root->isDestroying()) dumpObject(*root, 1, out);
        }
    }
}

}  // namespace app
