/*
 * Gives every component its type description and reference slot, and forwards its requests to the
 * engine that runs it. The constructor leaves m_object null, so the accessors and routine calls
 * here work only after the component has been attached to an object. Enabling changes a flag and
 * leaves the engine to decide which hooks follow.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace ds {

namespace {
struct ComponentDescription {
    static void describe(TypeBuilder<Component>& t) {
        t.property("enabled", [](const Component& c) { return c.enabled(); });
    }
};
}  // namespace

const TypeInfo& Component::staticType() {
    // Built on first use, so the registrar below can ask for it during static initialisation.
    static TypeInfo info = [] {
        TypeInfo made("Component", nullptr);
        TypeBuilder<Component> builder(made);
        ComponentDescription::describe(builder);
        return made;
    }();
    return info;
}

const TypeInfo& Component::type() const { return staticType(); }

namespace {
const detail::TypeRegistrar componentRegistrar{Component::staticType()};
}

Component::Component() : m_slot(detail::SlotTable<Component>::instance().add(this)) {}

Component::~Component() { detail::SlotTable<Component>::instance().remove(m_slot); }

Transform& Component::transform() const { return m_object->transform(); }

Engine& Component::engine() const { return m_object->scene().engine(); }

const std::string& Component::name() const { return m_object->name(); }

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // On an inactive object the effective state stays off, so only the flag changes and no enable
    // hook runs.
    m_object->m_engine->refreshComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && !m_destroying && m_object->activeInHierarchy();
}

RoutineId Component::startRoutine(Routine routine) {
    return m_object->m_engine->startRoutine(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) { m_object->m_engine->stopRoutine(id); }

void Component::stopAllRoutines() { m_object->m_engine->stopAllRoutines(*this); }

}  // namespace ds
