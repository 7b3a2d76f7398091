/*
 * Checks the pulse's scale at chosen times, then on a live object, where switching the component
 * off puts the scale back to 1 at once, without another frame.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/ui/UiPulse.h"

namespace ds::test {
namespace {

TEST(UiPulseTest, BeatsOutwardAndRestsAtItsSizeWhenSwitchedOff) {
    const struct {
        float seconds;
        float scale;
    } rows[] = {{0.0f, 1.0f}, {0.25f, 1.15f}, {0.5f, 1.0f}, {0.125f, 1.0f + 0.15f * 0.70710678f}, {0.75f, 1.15f}};
    // Each beat lasts 0.5 seconds and peaks halfway, at 0.25 and 0.75; 0.125 is sin 45° of the way
    // out.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_NEAR(UiPulse::scaleAt(row.seconds, 2.0f, 0.15f), row.scale, 1e-5f);
    }

    Engine engine;
    SceneObject& label = engine.createObject("label");
    auto& pulse = label.addComponent<UiPulse>();
    for (int i = 0; i < 15; ++i) engine.runFrame(1.0f / 60.0f);  // a quarter second: the peak
    EXPECT_NEAR(label.transform().localScale().x, 1.15f, 1e-3f);
    pulse.setEnabled(false);
    EXPECT_EQ(label.transform().localScale(), Vec3(1.0f));
}

}  // namespace
}  // namespace ds::test
