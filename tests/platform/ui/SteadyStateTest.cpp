#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "UiFixture.h"

// Counts every allocation in this test program, so a test can show a stretch of frames makes none.
namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    std::abort();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

    const long before = g_allocations.load();
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(g_allocations.load() - before, 0);
}

}  // namespace
}  // namespace ds::test
