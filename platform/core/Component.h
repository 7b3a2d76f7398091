#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace ds {

class Collider;
class Engine;
class RenderImage;
class SceneObject;
class Transform;
struct Collision;

/// A piece of behaviour or data attached to one scene object, which owns it. The engine calls
/// the hooks below on the main thread, in the order ARCHITECTURE.md gives; every hook is optional.
/// Components are made with `SceneObject::addComponent<T>()`, never with `new`.
class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    static const TypeInfo& staticType();
    virtual const TypeInfo& type() const;

    SceneObject& object() const { return *m_object; }
    /// The engine the component's scene belongs to.
    Engine& engine() const;
    Transform& transform() const;
    /// The name of the component's object.
    const std::string& name() const;

    bool enabled() const { return m_enabled; }
    /// Runs onEnable/onDisable before returning when the effective state changes.
    void setEnabled(bool enabled);
    /// Enabled, on an object active in hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;
    bool isDestroying() const { return m_destroying; }
    /// Position in the order all components were made; lookups and starts follow it.
    std::uint64_t creationOrder() const { return m_creationOrder; }

    /// Runs the routine at once up to its first wait. Refused (with a warning) when the object is
    /// inactive or being destroyed, as the routine could never run.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    template <class T>
    T* getComponent() const;

    detail::SlotId refSlotId() const { return m_slot; }

protected:
    // Hooks. The defaults record that the type does not use them, so the frame loop skips it.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onPhysicsStep() { m_unusedHooks |= kPhysicsStepHook; }
    virtual void onFrame() { m_unusedHooks |= kFrameHook; }
    virtual void onLateFrame() { m_unusedHooks |= kLateFrameHook; }
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*contact*/) {}
    virtual void onRenderImage(RenderImage& /*source*/, RenderImage& /*destination*/) {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onDestroy() {}

private:
    friend class Engine;
    friend class SceneObject;
    friend class HookDispatch;

    static constexpr std::uint8_t kPhysicsStepHook = 1;
    static constexpr std::uint8_t kFrameHook = 2;
    static constexpr std::uint8_t kLateFrameHook = 4;

    bool hookUsed(std::uint8_t hook) const { return (m_unusedHooks & hook) == 0; }
    /// Started, enabled, active in hierarchy and not being destroyed: due for per-frame hooks.
    bool running() const { return m_started && m_enabledState && !m_destroying; }

    SceneObject* m_object = nullptr;
    detail::SlotId m_slot;
    std::uint64_t m_creationOrder = 0;
    bool m_enabled = true;
    bool m_created = false;       // onCreate ran
    bool m_enabledState = false;  // onEnable ran without a later onDisable
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroying = false;
    bool m_inBatch = false;       // made inside a construction batch that has not ended yet
    std::uint8_t m_unusedHooks = 0;
};

/// How other platform layers deliver contact and image-effect events to a component's hooks.
/// The physics and render layers call these; game code never does.
class HookDispatch {
public:
    /// Started, enabled, active and not being destroyed: what per-frame hooks require.
    static bool running(const Component& c) { return c.running(); }
    static void triggerEnter(Component& c, Collider& other) { c.onTriggerEnter(other); }
    static void triggerExit(Component& c, Collider& other) { c.onTriggerExit(other); }
    static void collisionEnter(Component& c, const Collision& contact) { c.onCollisionEnter(contact); }
    static void renderImage(Component& c, RenderImage& source, RenderImage& destination) {
        c.onRenderImage(source, destination);
    }
};

/// Whether `c` is a T (or derives from one): what `dynamic_cast<const T*>(&c) != nullptr` says.
/// That cast compares type names up the class hierarchy, and component lookups made every
/// physics step spent a tenth of a race in it; its answer depends only on the component's
/// dynamic type, so each T keeps the answers it has worked out by type.
template <class T>
bool isComponentOf(const Component& c) {
    struct Known {
        const std::type_info* type;
        bool is;
    };
    // A few slots chosen by the type's address answer first: a search over the whole scene asks
    // once per component, and walking every type seen so far each time was that search's cost.
    constexpr std::size_t kSlots = 16;
    thread_local Known recent[kSlots] = {};
    thread_local std::vector<Known> known;
    const std::type_info* type = &typeid(c);
    const auto address = reinterpret_cast<std::uintptr_t>(type);
    Known& slot = recent[((address >> 3) ^ (address >> 7)) % kSlots];
    if (slot.type == type) return slot.is;
    for (const Known& k : known) {
        if (k.type == type) {
            slot = k;
            return k.is;
        }
    }
    const bool is = dynamic_cast<const T*>(&c) != nullptr;
    known.push_back(Known{type, is});
    slot = known.back();
    return is;
}

}  // namespace ds
