/*
 * Stores templates by name and turns JSON values into pointers to them. Each template has its own
 * heap allocation, so its address holds while the map grows or the template is redefined.
 */
#include "platform/core/Template.h"

#include "platform/core/JsonExcerpt.h"
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

namespace ds {

const Template& TemplateRegistry::add(std::string name, Template::Builder builder) {
    // Replaced in place: fields that already name the template keep a valid pointer.
    if (auto it = m_templates.find(name); it != m_templates.end()) {
        *it->second = Template(name, std::move(builder));
        return *it->second;
    }
    auto made = std::make_unique<Template>(name, std::move(builder));
    const Template& result = *made;
    // The name is moved only here, because building the Template above still needed it.
    m_templates.emplace(std::move(name), std::move(made));
    return result;
}

const Template* TemplateRegistry::find(std::string_view name) const {
    auto it = m_templates.find(name);
    return it == m_templates.end() ? nullptr : it->second.get();
}

namespace detail {
// JSON null succeeds with a null pointer, so callers check the pointer as well as ok(); other
// non-strings, unknown names and a context without a registry give an Error.
Result<const Template*> resolveTemplate(const nlohmann::json& j, const SettingsContext& context) {
    if (j.is_null()) return static_cast<const Template*>(nullptr);
    if (!j.is_string()) return Error{"expected a template name, got " + jsonExcerpt(j)};
    const std::string& name = j.get_ref<const std::string&>();
    const Template* found = context.templates != nullptr ? context.templates->find(name) : nullptr;
    if (found == nullptr) return Error{"no template named '" + name + "'"};
    return found;
}
}  // namespace detail

}  // namespace ds
