#include "scenes/SceneSettings.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/core/JsonExcerpt.h"
#include "scenes/JsonFields.h"

namespace scenes {

namespace {

constexpr std::string_view kSharedName = "shared";

ds::Status checkShape(const nlohmann::json& root, const std::string& path) {
    if (!root.is_object()) return ds::Error{fmt::format("{}: expected an object at the top", path)};
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != "schemaVersion" && it.key() != "objects") {
            return ds::Error{fmt::format("{}: unknown key '{}' (schemaVersion, objects)", path, it.key())};
        }
    }
    const auto version = root.find("schemaVersion");
    if (version == root.end() || !version->is_number_integer() || version->get<int>() != SceneSettings::kSchemaVersion) {
        return ds::Error{fmt::format("{}: schemaVersion: expected {}, got {}", path, SceneSettings::kSchemaVersion,
                                     version == root.end() ? "nothing" : ds::jsonExcerpt(*version))};
    }
    const auto objects = root.find("objects");
    if (objects == root.end() || !objects->is_object()) {
        return ds::Error{fmt::format("{}: objects: expected an object of scene objects", path)};
    }
    for (auto object = objects->begin(); object != objects->end(); ++object) {
        if (!object.value().is_object()) {
            return ds::Error{fmt::format("{}: objects.{}: expected an object of components", path, object.key())};
        }
        for (auto component = object.value().begin(); component != object.value().end(); ++component) {
            if (ds::TypeRegistry::find(component.key()) == nullptr) {
                return ds::Error{fmt::format("{}: objects.{}.{}: no component type '{}'", path, object.key(),
                                             component.key(), component.key())};
            }
        }
    }
    return ds::okStatus();
}

}  // namespace

ds::Result<SceneSettings> SceneSettings::load(const std::filesystem::path& folder) {
    SceneSettings settings;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".json") files.push_back(it->path());
    }
    if (error) return ds::Error{fmt::format("{}: cannot list the scene settings ({})", folder.string(), error.message())};
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto json = JsonFields::readFile(file);
        if (!json.ok()) return json.error();
        const std::string path = file.string();
        if (ds::Status shape = checkShape(json.value(), path); !shape.ok()) {
            return JsonFields::lineError(shape.error().message);
        }
        settings.m_files[file.stem().string()] = File{path, json.value()["objects"]};
    }
    return settings;
}

ds::Status SceneSettings::applyFile(ds::Scene& scene, const File& file, bool everyObjectRequired) const {
    ds::SettingsContext context{[&scene](std::string_view path) { return scene.find(path); }};
    for (auto object = file.objects.begin(); object != file.objects.end(); ++object) {
        ds::SceneObject* target = scene.find(object.key());
        if (target == nullptr) {
            if (!everyObjectRequired) continue;
            return JsonFields::lineError(
                fmt::format("{}: objects.{}: no such object in scene '{}'", file.path, object.key(), scene.name()));
        }
        for (auto component = object.value().begin(); component != object.value().end(); ++component) {
            const ds::TypeInfo* type = ds::TypeRegistry::find(component.key());
            ds::Component* found = nullptr;
            for (const auto& c : target->components()) {
                if (c->type().isA(*type)) {
                    found = c.get();
                    break;
                }
            }
            const std::string where = fmt::format("{}: objects.{}.{}", file.path, object.key(), component.key());
            if (found == nullptr) return JsonFields::lineError(fmt::format("{}: the object has no {}", where, component.key()));
            if (ds::Status status = ds::applySettings(*found, component.value(), context, where); !status.ok()) {
                return JsonFields::lineError(status.error().message);
            }
        }
    }
    return ds::okStatus();
}

ds::Status SceneSettings::applyTo(ds::Scene& scene, std::string_view settingsName) const {
    ds::Status status = ds::okStatus();
    if (auto shared = m_files.find(kSharedName); shared != m_files.end()) status = applyFile(scene, shared->second, false);
    if (status.ok()) {
        if (auto own = m_files.find(settingsName); own != m_files.end()) status = applyFile(scene, own->second, true);
    }
    if (!status.ok() && m_firstRefusal.empty()) m_firstRefusal = status.error().message;
    return status;
}

}  // namespace scenes
