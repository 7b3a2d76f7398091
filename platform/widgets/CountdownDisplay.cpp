/*
 * Runs a countdown as a coroutine that writes its numbers to a label and then raises an event. The
 * counting flag spans the numbers but not the final text, so a new count can begin while that text
 * is still up.
 */
#include "platform/widgets/CountdownDisplay.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace ds {

DS_DEFINE_COMPONENT(CountdownDisplay, Component)

void CountdownDisplay::describe(TypeBuilder<CountdownDisplay>& t) {
    t.field("label", &CountdownDisplay::label)
        .field("seconds", &CountdownDisplay::seconds)
        .field("stepSeconds", &CountdownDisplay::stepSeconds)
        .field("goText", &CountdownDisplay::goText)
        .field("goSeconds", &CountdownDisplay::goSeconds)
        .property("isCounting", [](const CountdownDisplay& c) { return c.isCounting(); })
        .operation("startCounting", &CountdownDisplay::startCounting);
}

void CountdownDisplay::onCreate() { showLabel(false, ""); }

void CountdownDisplay::showLabel(bool shown, const std::string& text) {
    Text* shownLabel = label.get();
    // Without a label the count still runs and still raises its event.
    if (shownLabel == nullptr) return;
    shownLabel->text = text;
    shownLabel->object().setActive(shown);
}

void CountdownDisplay::startCounting() {
    if (m_counting) return;
    m_counting = true;
    startRoutine(countDown());
}

// With the defaults, 3, 2 and 1 last one second each, the final text appears at 3 s and goes at
// 3.6 s. A start value of 0 or less goes straight to the final text.
Routine CountdownDisplay::countDown() {
    for (std::int32_t n = seconds; n > 0; --n) {
        showLabel(true, std::to_string(n));
        co_await WaitSeconds{stepSeconds};
    }
    showLabel(true, goText);
    // Cleared before the event, or a handler calling startCounting would be ignored.
    m_counting = false;
    onFinished.invoke();
    co_await WaitSeconds{goSeconds};
    // A new count may have started from the finish handler; leave its label alone.
    if (!m_counting) showLabel(false, "");
}

}  // namespace ds
