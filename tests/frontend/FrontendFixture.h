#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"

namespace game::testing {

/// An engine over an in-memory store, with input installed; `frame()` runs one 1/60 s frame.
struct FrontendFixture : ::testing::Test {
    FrontendFixture() {
        ds::installPrefs(engine, store.get());
        ds::installInput(engine, &input);
        engine.addSystem(input);
    }
    ~FrontendFixture() override { ds::installInput(engine, nullptr); }

    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine.runFrame(1.0f / 60.0f);
    }
    ds::SceneObject& object(const char* name) { return engine.createObject(name); }

    std::unique_ptr<ds::PrefStore> store = ds::PrefStore::inMemory();
    ds::Input input;
    ds::Engine engine;
};

}  // namespace game::testing
