#pragma once

#include "platform/core/Engine.h"

namespace ds {

class PrefStore;

/// Makes the store durable whenever the application is paused (focus lost, minimised): a phone
/// may kill a paused game without another frame.
class PrefsPauseFlush final : public EngineSystem {
public:
    explicit PrefsPauseFlush(PrefStore& store) : m_store(&store) {}
    void applicationPaused(Engine& engine, bool paused) override;

private:
    PrefStore* m_store;
};

}  // namespace ds
