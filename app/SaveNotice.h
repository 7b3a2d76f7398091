#pragma once

#include "platform/core/Engine.h"

namespace ds {
class PrefStore;
}

namespace app {

/// Tells the player in the window that progress will not be saved: a strip along the top of every
/// scene while the store could not be opened for writing or its writes fail. The same words as on
/// stderr, without the file's path. Clicks pass through it.
class SaveNotice : public ds::EngineSystem {
public:
    static constexpr const char* kObjectName = "SaveNotice";
    static constexpr const char* kText = "Progress will not be saved: the save file cannot be written";

    explicit SaveNotice(const ds::PrefStore& store) : m_store(store) {}

    void frameBegin(ds::Engine& engine) override;
    void sceneLoaded(ds::Engine& engine, ds::Scene& scene) override;

private:
    void show(ds::Scene& scene);

    const ds::PrefStore& m_store;
    const ds::Scene* m_shownIn = nullptr;
};

}  // namespace app
