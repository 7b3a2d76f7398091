#include <gtest/gtest.h>

#include "platform/core/Engine.h"

namespace ds::test {
namespace {

class Plain : public Component {};

TEST(RefTest, ReadsEmptyOnceTheTargetIsFreedAndSlotsAreReused) {
    Engine engine;
    SceneObject& a = engine.createObject("a");
    Plain& p = a.addComponent<Plain>();
    Ref<SceneObject> objectRef = a;
    Ref<Plain> componentRef = p;
    Ref<Component> upcast = componentRef;
    EXPECT_EQ(upcast.get(), &p);

    engine.destroy(a);
    EXPECT_TRUE(objectRef);  // until the end of the frame
    engine.runFrame(1.0f / 60.0f);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(upcast);

    // A new object may take the freed slot; the old reference must not see it.
    SceneObject& b = engine.createObject("b");
    b.addComponent<Plain>();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(Ref<SceneObject>());
}

TEST(RefTest, EmptyWhenTheEngineGoes) {
    Ref<SceneObject> ref;
    {
        Engine engine;
        ref = engine.createObject("a");
        EXPECT_TRUE(ref);
    }
    EXPECT_FALSE(ref);
}

// The check is not an assert: release builds stop with the same line instead of running on null.
TEST(RefDeathTest, DereferencingAFreedTargetStopsWithAMessage) {
    EXPECT_DEATH(
        {
            Engine engine;
            Ref<SceneObject> ref = engine.createObject("gone");
            engine.destroy(*ref);
            engine.runFrame(1.0f / 60.0f);
            (void)ref->name();
        },
        "dereferenced an empty Ref");
}

}  // namespace
}  // namespace ds::test
