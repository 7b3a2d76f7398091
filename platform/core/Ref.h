#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/core/Assert.h"

namespace ds {

class Component;
class SceneObject;

namespace detail {

/// Index + generation of a live object or component; generation 0 is the empty id.
struct SlotId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(SlotId, SlotId) = default;
};

/// Process-wide table that weak references resolve through. A freed slot bumps its generation,
/// so every reference to what lived there reads empty from then on.
template <class Base>
class SlotTable {
public:
    static SlotTable& instance() {
        static SlotTable table;
        return table;
    }

    SlotId add(Base* pointer) {
        std::uint32_t index = 0;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            index = static_cast<std::uint32_t>(m_slots.size());
            m_slots.push_back(Slot{});
        }
        m_slots[index].pointer = pointer;
        return SlotId{index, m_slots[index].generation};
    }

    void remove(SlotId id) {
        if (!valid(id)) return;
        Slot& slot = m_slots[id.index];
        slot.pointer = nullptr;
        // Skip 0 on wrap-around: it means "empty".
        slot.generation = slot.generation == UINT32_MAX ? 1u : slot.generation + 1u;
        m_free.push_back(id.index);
    }

    Base* get(SlotId id) const { return valid(id) ? m_slots[id.index].pointer : nullptr; }

private:
    struct Slot {
        Base* pointer = nullptr;
        std::uint32_t generation = 1;
    };

    bool valid(SlotId id) const {
        return id.generation != 0 && id.index < m_slots.size() && m_slots[id.index].generation == id.generation;
    }

    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
};

template <class T>
using SlotBase = std::conditional_t<std::is_base_of_v<Component, T>, Component, SceneObject>;

}  // namespace detail

/// A weak reference to a scene object or component. It reads as empty once its target has been
/// freed (destroyed at the end of a frame, or its scene unloaded); a target marked for destruction
/// still resolves until then. Store these, never raw pointers, across frames.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* target) { assign(target); }   // NOLINT: implicit, like a pointer
    Ref(T& target) { assign(&target); }  // NOLINT: implicit, like a pointer

    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : m_id(other.slotId()) {}  // NOLINT: implicit upcast

    /// The target, or nullptr when it is gone. Valid only within the current call.
    T* get() const {
        using Base = detail::SlotBase<T>;
        return static_cast<T*>(detail::SlotTable<Base>::instance().get(m_id));
    }
    /// The target; the target must be there. Checked in every build: past this point the
    /// caller's code would run on a null pointer, and nothing after it could degrade from that.
    /// Where the target may be gone, test the Ref or use get().
    T* operator->() const {
        T* target = get();
        if (target == nullptr) [[unlikely]] detail::emptyRefDereferenced();
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset() { m_id = {}; }
    detail::SlotId slotId() const { return m_id; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.m_id == b.m_id; }

private:
    void assign(T* target) {
        if (target != nullptr) m_id = target->refSlotId();
    }

    detail::SlotId m_id;
};

}  // namespace ds
