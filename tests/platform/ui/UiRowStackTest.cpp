/*
 * Checks that a row stack places its active children downward from the top of its rectangle, with
 * the spacing between them, and gives a hidden row no room. Each change is followed by a frame
 * before the positions are read.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/UiRowStack.h"

namespace ds::test {
namespace {

struct UiRowStackTest : UiFixture {};

TEST_F(UiRowStackTest, RowsMadeOneByOneStackFromTheTopWithoutOverlapping) {
    SceneObject& root = canvas();
    SceneObject& holder = element("Rows", root, Vec2(640.0f, 360.0f), Vec2(900.0f, 400.0f));  // y 160..560
    holder.addComponent<UiRowStack>().spacing = 10.0f;
    std::vector<SceneObject*> rows;
    for (const float height : {60.0f, 40.0f, 60.0f}) {
        // Rows arrive at the template's own place, as the race manager makes them.
        SceneObject& row = element("Row", holder, Vec2(450.0f, 200.0f), Vec2(900.0f, height));
        rows.push_back(&row);
    }
    rows[1]->setActive(false);
    frame();
    const Vec2 screen(1280.0f, 720.0f);
    // The first row takes y 500..560 and the third, 10 below it, 430..490.
    const UiRect first = rows[0]->getComponent<RectTransform>()->screenRect(screen);
    const UiRect third = rows[2]->getComponent<RectTransform>()->screenRect(screen);
    EXPECT_NEAR(first.max().y, 560.0f, 1e-3f);
    EXPECT_NEAR(first.center().x, 640.0f, 1e-3f);
    // The hidden row takes no place.
    EXPECT_NEAR(third.max().y, first.min.y - 10.0f, 1e-3f);

    rows[1]->setActive(true);
    frame();
    // Shown again, the 40-high row takes y 450..490 and pushes the third down to 380..440.
    const UiRect second = rows[1]->getComponent<RectTransform>()->screenRect(screen);
    const UiRect moved = rows[2]->getComponent<RectTransform>()->screenRect(screen);
    EXPECT_NEAR(second.max().y, first.min.y - 10.0f, 1e-3f);
    EXPECT_NEAR(moved.max().y, second.min.y - 10.0f, 1e-3f);
}

}  // namespace
}  // namespace ds::test
