#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace ds {

/// The services installed for one engine (preference store, input, ads, analytics and the
/// like), found by type. Each engine has its own, so two engines in one process share none.
/// An installed service is not owned: whoever installs it keeps it alive while it is installed.
/// A service made with `own` (a stand-in used when none was installed) lives as long as the slots.
class ServiceSlots {
public:
    /// Installs `service` as the T of this engine; nullptr uninstalls.
    template <class T>
    void install(T* service) {
        Slot& slot = slotFor(key<T>());
        slot.service = service;
        slot.owned.reset();
    }

    /// The installed T, or nullptr.
    template <class T>
    T* find() const {
        for (const Slot& slot : m_slots) {
            if (slot.key == key<T>()) return static_cast<T*>(slot.service);
        }
        return nullptr;
    }

    /// Installs a T that the slots own and returns it.
    template <class T>
    T& own(std::unique_ptr<T> service) {
        T& made = *service;
        Slot& slot = slotFor(key<T>());
        slot.service = &made;
        slot.owned = std::shared_ptr<T>(std::move(service));
        return made;
    }

    /// The installed T, else one the slots make (default-constructed) and own: a table of the
    /// engine's own, such as its named assets.
    template <class T>
    T& findOrMake() {
        if (T* found = find<T>()) return *found;
        return own<T>(std::make_unique<T>());
    }

    /// True when `service` is the installed T (so a service going away can uninstall itself).
    template <class T>
    bool holds(const T* service) const {
        return service != nullptr && find<T>() == service;
    }

private:
    struct Slot {
        const void* key = nullptr;
        void* service = nullptr;
        std::shared_ptr<void> owned;
    };

    // One address per type, with no run-time type information needed.
    template <class T>
    static const void* key() {
        static constexpr char kTag = 0;
        return &kTag;
    }

    Slot& slotFor(const void* k) {
        for (Slot& slot : m_slots) {
            if (slot.key == k) return slot;
        }
        return m_slots.emplace_back(Slot{k, nullptr, nullptr});
    }

    std::vector<Slot> m_slots;
};

}  // namespace ds
