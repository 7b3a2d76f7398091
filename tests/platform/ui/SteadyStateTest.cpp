#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "UiFixture.h"
#include "tests/support/AllocationCounter.h"

namespace ds::test {
namespace {

// Frames where nothing new happens (a held slider, a focused field, a held key, a resting finger)
// must not allocate: they run sixty times a second for the whole game.
TEST_F(UiFixture, SteadyFramesDoNotAllocate) {
    SceneObject& root = canvas();
    button("b", root, {300, 300});
    auto& field = element("name", root, {640, 500}, {300, 60}).addComponent<InputField>();
    element("volume", root, {640, 100}, {400, 40}).addComponent<Slider>();
    click({640, 500});
    ASSERT_TRUE(field.isFocused());
    mouseDown({640, 100});
    input.queueKey(Key::W, true);
    input.queueTouch(1, TouchPhase::Began, {300, 300});
    for (int i = 0; i < 3; ++i) frame();  // warm up: first uses grow buffers

    const std::uint64_t before = allocationCount();
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(allocationCount() - before, 0u);
}

}  // namespace
}  // namespace ds::test
