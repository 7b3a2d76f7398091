#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Reflection.h"

namespace ds {

class Scene;
class SceneObject;

/// A named builder of a fresh object tree with its components wired (what a prefab is elsewhere).
/// The builder also gives the root its own placement.
class Template {
public:
    using Builder = std::function<SceneObject&(Scene&)>;
    Template(std::string name, Builder builder) : m_name(std::move(name)), m_builder(std::move(builder)) {}

    const std::string& name() const { return m_name; }
    SceneObject& build(Scene& scene) const { return m_builder(scene); }

private:
    std::string m_name;
    Builder m_builder;
};

/// A template named by a field. Templates live as long as the engine.
struct TemplateRef {
    const Template* target = nullptr;
    explicit operator bool() const { return target != nullptr; }
};

/// The templates of the game, by name.
class TemplateRegistry {
public:
    /// Replaces a template of the same name in place (references to it stay valid).
    const Template& add(std::string name, Template::Builder builder);
    const Template* find(std::string_view name) const;

private:
    std::map<std::string, std::unique_ptr<Template>, std::less<>> m_templates;
};

namespace detail {
Result<const Template*> resolveTemplate(const nlohmann::json& j, const SettingsContext& context);
}

template <>
struct FieldTraits<TemplateRef> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static void read(const TemplateRef& v, FieldReading& r) { r.text = v.target ? v.target->name() : ""; }
    static Status apply(TemplateRef& v, const nlohmann::json& j, const SettingsContext& context) {
        auto found = detail::resolveTemplate(j, context);
        if (!found.ok()) return found.error();
        v.target = found.value();
        return okStatus();
    }
};

}  // namespace ds
