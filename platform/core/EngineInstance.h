#pragma once

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace ds {

/// The single live instance of a class, one per engine: what a class-wide `instance` holds, so a
/// second engine in the process neither sees the first's nor replaces it. Like a Ref, it reads
/// empty once that instance is freed (destroyed, or its scene unloaded).
template <class T>
class EngineInstance {
public:
    /// The instance in `engine`, or nullptr.
    T* get(const Engine& engine) const {
        const Holder* holder = engine.services().find<Holder>();
        return holder != nullptr ? holder->target.get() : nullptr;
    }
    /// Makes `target` the instance of its own engine.
    void set(T& target) { holderIn(target.engine()).target = target; }
    void reset(Engine& engine) { holderIn(engine).target.reset(); }

private:
    struct Holder {
        Ref<T> target;
    };
    static Holder& holderIn(Engine& engine) {
        if (Holder* holder = engine.services().find<Holder>()) return *holder;
        return engine.services().own<Holder>(std::make_unique<Holder>());
    }
};

}  // namespace ds
