/*
 * Gives data files, scripts and dumps access to component fields by name. Each component type has
 * one TypeInfo linked to its base's, and name lookups climb that chain. applySettings finds the
 * field for each JSON key and calls its apply, which goes through FieldTraits to the JSON and
 * resolve helpers here; an error travels back up and gains the field's path on the way. In the
 * other direction, a field's read fills a FieldReading that formatReading turns into text.
 */
#include "platform/core/Reflection.h"

#include "platform/core/JsonExcerpt.h"
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace ds {

// --- Types ----------------------------------------------------------------------------------------

bool TypeInfo::isA(const TypeInfo& other) const {
    // Types are compared by address, which works because buildType keeps a single static TypeInfo
    // for each component type.
    for (const TypeInfo* t = this; t != nullptr; t = t->m_base) {
        if (t == &other) return true;
    }
    return false;
}

// A field in a derived type hides a base field of the same name. The result points into the type's
// vector, so adding fields afterwards could leave it dangling.
const FieldInfo* TypeInfo::findField(std::string_view name) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->m_base) {
        for (const FieldInfo& f : t->fields) {
            if (f.name == name) return &f;
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::findOperation(std::string_view name) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->m_base) {
        for (const OperationInfo& op : t->operations) {
            if (op.name == name) return &op;
        }
    }
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const FieldInfo*> out;
    // The recursion reaches the root type first. Hidden base fields are not filtered out, so a
    // name declared at two levels is listed twice.
    if (m_base != nullptr) out = m_base->allFields();
    for (const FieldInfo& f : fields) out.push_back(&f);
    return out;
}

const std::string& TypeInfo::primaryField() const {
    for (const TypeInfo* t = this; t != nullptr; t = t->m_base) {
        if (!t->primary.empty()) return t->primary;
    }
    // No type in the chain names a primary field, so this returns the type's own empty string,
    // which keeps the returned reference valid.
    return primary;
}

namespace {
// A function-local static, because the registrars in other source files add types during static
// initialisation, in no fixed order between files.
std::map<std::string, const TypeInfo*, std::less<>>& registry() {
    static std::map<std::string, const TypeInfo*, std::less<>> types;
    return types;
}
}  // namespace

// Keeps only the address, so the type must outlive the registry's use. A second type with the same
// name replaces the first.
void TypeRegistry::add(const TypeInfo& type) { registry()[type.name()] = &type; }

const TypeInfo* TypeRegistry::find(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

// --- JSON helpers ---------------------------------------------------------------------------------

namespace detail {

Status jsonError(std::string_view expected, const nlohmann::json& actual) {
    return Error{fmt::format("expected {}, got {}", expected, jsonExcerpt(actual))};
}

bool jsonIsBool(const nlohmann::json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

bool jsonIsInt(const nlohmann::json& j, std::int64_t& out) {
    // Unsigned values are tested first because is_number_integer is also true for them, and one
    // above INT64_MAX would turn negative in the conversion. A number written as 3.0 is a float
    // and is refused.
    if (j.is_number_unsigned()) {
        const auto value = j.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(INT64_MAX)) return false;
        out = static_cast<std::int64_t>(value);
        return true;
    }
    if (!j.is_number_integer()) return false;
    out = j.get<std::int64_t>();
    return true;
}

bool jsonIsNumber(const nlohmann::json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return true;
}

bool jsonIsString(const nlohmann::json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

bool jsonIsNumberArray(const nlohmann::json& j, std::size_t size, float* out) {
    if (!j.is_array() || j.size() != size) return false;
    // All elements are checked before the first write, so a refused array leaves the caller's
    // vector as it was.
    for (std::size_t i = 0; i < size; ++i) {
        if (!j[i].is_number()) return false;
    }
    for (std::size_t i = 0; i < size; ++i) out[i] = j[i].get<float>();
    return true;
}

std::size_t jsonArraySize(const nlohmann::json& j) { return j.is_array() ? j.size() : SIZE_MAX; }

const nlohmann::json& jsonAt(const nlohmann::json& j, std::size_t index) { return j[index]; }

Result<SceneObject*> resolveObject(const nlohmann::json& j, const SettingsContext& context) {
    // JSON null is a valid value that clears the reference, so callers must tell a null result
    // from an error.
    if (j.is_null()) return static_cast<SceneObject*>(nullptr);
    if (!j.is_string()) return Error{"expected an object path, got " + jsonExcerpt(j)};
    const std::string& path = j.get_ref<const std::string&>();
    SceneObject* found = context.findObject ? context.findObject(path) : nullptr;
    if (found == nullptr) return Error{"no object '" + path + "' in the scene"};
    return found;
}

Result<Component*> resolveComponent(const nlohmann::json& j, const SettingsContext& context,
                                    const TypeInfo& targetType) {
    auto object = resolveObject(j, context);
    if (!object.ok()) return object.error();
    if (object.value() == nullptr) return static_cast<Component*>(nullptr);
    // The first live match in component order wins, and a component of a derived type counts as a
    // match.
    for (const auto& c : object.value()->components()) {
        if (!c->isDestroying() && c->type().isA(targetType)) return c.get();
    }
    return Error{fmt::format("object '{}' has no {}", j.get<std::string>(), targetType.name())};
}


}  // namespace detail

void FieldTraits<Ref<SceneObject>>::read(const Ref<SceneObject>& v, FieldReading& r) { r.object = v.get(); }

Status FieldTraits<Ref<SceneObject>>::apply(Ref<SceneObject>& v, const nlohmann::json& j,
                                            const SettingsContext& context) {
    auto found = detail::resolveObject(j, context);
    if (!found.ok()) return found.error();
    v = found.value();
    return okStatus();
}

// --- Formatting and settings ----------------------------------------------------------------------

namespace {
std::string formatNumber(double value, FieldKind kind) {
    if (kind == FieldKind::Int) return fmt::format("{}", static_cast<long long>(value));
    // Narrowing back to float gives the short form: a float field of 0.1 is widened to
    // 0.10000000149011612 in the reading, but prints as 0.1.
    return fmt::format("{}", static_cast<float>(value));
}
}  // namespace

std::string formatReading(const FieldReading& r) {
    switch (r.kind) {
    case FieldKind::Bool: return r.boolean ? "true" : "false";
    case FieldKind::Int:
    case FieldKind::Float: return formatNumber(r.number, r.kind);
    case FieldKind::Text: return fmt::format("\"{}\"", r.text);
    case FieldKind::Enum:
    case FieldKind::Asset: return r.text.empty() ? "none" : r.text;
    case FieldKind::Vector:
        if (r.vectorSize == 2) return fmt::format("({}, {})", r.vector.x, r.vector.y);
        return fmt::format("({}, {}, {})", r.vector.x, r.vector.y, r.vector.z);
    case FieldKind::Rgba: return fmt::format("({}, {}, {}, {})", r.vector.x, r.vector.y, r.vector.z, r.vector.w);
    case FieldKind::ObjectRef: return r.object ? "object '" + r.object->name() + "'" : "none";
    case FieldKind::ComponentRef:
        return r.component ? r.component->type().name() + " on '" + r.component->name() + "'" : "none";
    case FieldKind::List: return fmt::format("[{} items]", r.count);
    }
    return "?";
}

// Stops at the first error, and fields set before it keep their new values. Messages nest as they
// return: a bad third element in a list field "points" reads "<where>.points: [2]: expected a
// number, got true".
Status applySettings(Component& component, const nlohmann::json& values, const SettingsContext& context,
                     std::string_view where) {
    if (!values.is_object()) return Error{fmt::format("{}: expected an object of field values", where)};
    const TypeInfo& type = component.type();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const FieldInfo* field = type.findField(it.key());
        if (field == nullptr) {
            return Error{fmt::format("{}.{}: {} has no field '{}'", where, it.key(), type.name(), it.key())};
        }
        // Entries made by TypeBuilder::property have no apply function, and calling an empty
        // std::function would throw.
        if (!field->apply) return Error{fmt::format("{}.{}: field is read-only", where, it.key())};
        Status status = field->apply(component, it.value(), context);
        if (!status.ok()) return Error{fmt::format("{}.{}: {}", where, it.key(), status.error().message)};
    }
    return okStatus();
}

}  // namespace ds
