#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/UiEvent.h"

namespace ds {

class Text;

/// The start countdown: on request it shows `seconds`, `seconds` − 1, … 1 on its label, one
/// number per `stepSeconds` of game time, then `goText`, and raises `onFinished` as "GO" appears.
/// The label is hidden again `goSeconds` later. A request while it counts is ignored.
class CountdownDisplay : public Component {
    DS_COMPONENT(CountdownDisplay)
public:
    Ref<Text> label;               ///< shows the numbers; its object is hidden while idle
    std::int32_t seconds = 3;      ///< the first number shown
    float stepSeconds = 1.0f;      ///< game seconds per number
    std::string goText = "GO!";
    float goSeconds = 0.6f;        ///< game seconds "GO" stays up

    /// Raised once per count, when the count reaches "GO".
    UiEvent<> onFinished;

    void startCounting();
    bool isCounting() const { return m_counting; }

    static void describe(TypeBuilder<CountdownDisplay>& t);

protected:
    void onCreate() override;

private:
    Routine countDown();
    void showLabel(bool shown, const std::string& text);

    bool m_counting = false;
};

}  // namespace ds
