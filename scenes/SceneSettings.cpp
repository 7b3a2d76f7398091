/*
 * Reads field values from a folder of JSON files and writes them over the components of a built
 * scene. Loading checks every file against the registered component types, with no scene needed,
 * and gives up at the first fault. Applying then looks up the objects and components in a real
 * scene, the shared file before the scene's own, so the scene's own value wins where both set a
 * field. Each level adds its key to the message prefix, so a refusal names the exact spot in the
 * file.
 */
#include "scenes/SceneSettings.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/core/JsonExcerpt.h"
#include "scenes/JsonFields.h"

namespace scenes {

namespace {

// Matched against the file name without its extension, as load keys the files.
constexpr std::string_view kSharedName = "shared";

/// What a value of `kind` looks like in a data file; empty when `value` fits.
std::string mismatch(ds::FieldKind kind, const nlohmann::json& value) {
    using K = ds::FieldKind;
    // Both bounds are inclusive, so (4, 4) means exactly four. One element that is not a number
    // fails the whole list.
    const auto numbers = [&value](std::size_t lo, std::size_t hi) {
        return value.is_array() && value.size() >= lo && value.size() <= hi &&
               std::all_of(value.begin(), value.end(), [](const nlohmann::json& v) { return v.is_number(); });
    };
    switch (kind) {
    case K::Bool: return value.is_boolean() ? "" : "true or false";
    // 3.0 is refused here because the JSON library keeps it as a float, while a Float field takes
    // both 3 and 3.0.
    case K::Int: return value.is_number_integer() ? "" : "an integer";
    case K::Float: return value.is_number() ? "" : "a number";
    case K::Text:
    case K::Enum: return value.is_string() ? "" : "a string";
    // Only the form is checked: whether a named object exists can't be known before there is a
    // scene.
    case K::Asset:
    case K::ObjectRef:
    case K::ComponentRef: return value.is_string() || value.is_null() ? "" : "a name or null";
    case K::Vector: return numbers(2, 3) ? "" : "a list of 2 or 3 numbers";
    case K::Rgba: return numbers(4, 4) ? "" : "a list of 4 numbers";
    case K::List: return value.is_array() ? "" : "a list";
    }
    // A kind without a case above counts as fitting.
    return "";
}

/// The fields a settings file gives one component: each must be a writable field of the type,
/// with a value of its kind (list elements too, where they are plain values).
ds::Status checkFields(const ds::TypeInfo& type, const nlohmann::json& values, const std::string& where) {
    if (!values.is_object()) return ds::Error{fmt::format("{}: expected an object of field values", where)};
    for (auto it = values.begin(); it != values.end(); ++it) {
        const ds::FieldInfo* field = type.findField(it.key());
        if (field == nullptr) {
            return ds::Error{fmt::format("{}.{}: {} has no field '{}'", where, it.key(), type.name(), it.key())};
        }
        // An empty apply means there is no way to write the field, so a value for it is refused
        // instead of being silently dropped.
        if (!field->apply) return ds::Error{fmt::format("{}.{}: field is read-only", where, it.key())};
        if (std::string expected = mismatch(field->kind, it.value()); !expected.empty()) {
            return ds::Error{fmt::format("{}.{}: expected {}, got {}", where, it.key(), expected, ds::jsonExcerpt(it.value()))};
        }
        // The elements of a list of lists are not looked into here.
        if (field->kind == ds::FieldKind::List && field->elementKind != ds::FieldKind::List) {
            for (std::size_t i = 0; i < it.value().size(); ++i) {
                const nlohmann::json& element = it.value()[i];
                // Lists of records are checked field by field when applied.
                if (element.is_object()) continue;
                if (std::string expected = mismatch(field->elementKind, element); !expected.empty()) {
                    return ds::Error{fmt::format("{}.{}[{}]: expected {}, got {}", where, it.key(), i, expected,
                                                 ds::jsonExcerpt(element))};
                }
            }
        }
    }
    return ds::okStatus();
}

// Checks one file from the top down and returns the first fault, so an unknown top-level key is
// reported before a wrong version. An empty "objects" passes.
ds::Status checkShape(const nlohmann::json& root, const std::string& path) {
    if (!root.is_object()) return ds::Error{fmt::format("{}: expected an object at the top", path)};
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != "schemaVersion" && it.key() != "objects") {
            return ds::Error{fmt::format("{}: unknown key '{}' (schemaVersion, objects)", path, it.key())};
        }
    }
    const auto version = root.find("schemaVersion");
    // The order of the tests matters: the iterator must be valid before it is read, and the value
    // must be an integer before get<int>, which throws on a string. Both "1" and 1.0 are refused.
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
            // Every component name is proved to be registered here, and applyFile relies on that.
            const ds::TypeInfo* type = ds::TypeRegistry::find(component.key());
            if (type == nullptr) {
                return ds::Error{fmt::format("{}: objects.{}.{}: no component type '{}'", path, object.key(),
                                             component.key(), component.key())};
            }
            const std::string where = fmt::format("{}: objects.{}.{}", path, object.key(), component.key());
            if (ds::Status fields = checkFields(*type, component.value(), where); !fields.ok()) return fields;
        }
    }
    return ds::okStatus();
}

}  // namespace

ds::Result<SceneSettings> SceneSettings::load(const std::filesystem::path& folder) {
    SceneSettings settings;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // The error_code forms report trouble through error instead of throwing. A missing folder sets
    // it at construction, so the body never runs. Subfolders are not entered.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".json") files.push_back(it->path());
    }
    // Tested before any file is read, so a listing that broke off halfway is not taken for the
    // full set.
    if (error) return ds::Error{fmt::format("{}: cannot list the scene settings ({})", folder.string(), error.message())};
    // Directory order is unspecified; sorting makes the same file the first one refused on every
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto json = JsonFields::readFile(file);
        if (!json.ok()) return json.error();
        const std::string path = file.string();
        if (ds::Status shape = checkShape(json.value(), path); !shape.ok()) {
            return JsonFields::lineError(shape.error().message);
        }
        // Keyed by stem, so "shared.json" becomes "shared". checkShape has already proved that
        // "objects" is there.
        settings.m_files[file.stem().string()] = File{path, json.value()["objects"]};
    }
    return settings;
}

// Walks one file's objects and sets their components as it goes, so those handled before a refusal
// have already been written.
ds::Status SceneSettings::applyFile(ds::Scene& scene, const File& file, bool everyObjectRequired) const {
    // References in the values are looked up by path in this same scene. The lambda holds the
    // scene by reference, which is fine as the context ends with this call.
    ds::SettingsContext context{[&scene](std::string_view path) { return scene.find(path); },
                                &scene.engine().templates(), &scene.engine()};
    for (auto object = file.objects.begin(); object != file.objects.end(); ++object) {
        ds::SceneObject* target = scene.find(object.key());
        if (target == nullptr) {
            // The shared file may name objects that only some scenes have; in a scene's own file a
            // missing object is an error.
            if (!everyObjectRequired) continue;
            return JsonFields::lineError(
                fmt::format("{}: objects.{}: no such object in scene '{}'", file.path, object.key(), scene.name()));
        }
        for (auto component = object.value().begin(); component != object.value().end(); ++component) {
            // No null test is needed: load refuses a file that names an unregistered type.
            const ds::TypeInfo* type = ds::TypeRegistry::find(component.key());
            ds::Component* found = nullptr;
            for (const auto& c : target->components()) {
                // The first match wins, so a second component of the same type on one object can't
                // be reached from a file.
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

// Having neither file is a success and leaves the scene as it was built. If the shared file is
// refused, the scene's own is not applied.
ds::Status SceneSettings::applyTo(ds::Scene& scene, std::string_view settingsName) const {
    ds::Status status = ds::okStatus();
    if (auto shared = m_files.find(kSharedName); shared != m_files.end()) status = applyFile(scene, shared->second, false);
    if (status.ok()) {
        if (auto own = m_files.find(settingsName); own != m_files.end()) status = applyFile(scene, own->second, true);
    }
    // Only the first refusal is kept, and a later success does not clear it. The member is mutable
    // because this method is const.
    if (!status.ok() && m_firstRefusal.empty()) m_firstRefusal = status.error().message;
    return status;
}

}  // namespace scenes
