#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace ds {
class Slider;
}

namespace game {

/// The loading scene at application start (and on the way home from a race): sets the frame rate
/// and the time scale, then loads the menu scene after 2 s.
class LoadingScript : public ds::Component {
    DS_COMPONENT(LoadingScript)
public:
    static constexpr int kMenuBuildIndex = 1;
    static constexpr double kWaitSeconds = 2.0;

    /// The progress bar; it fills over the wait (nothing else reads it).
    ds::Ref<ds::Slider> loadingSlider;

    static void describe(ds::TypeBuilder<LoadingScript>& t);

protected:
    void onStart() override;
    void onFrame() override;

private:
    ds::Routine DelayToLoadMenu();
    double m_startTime = 0.0;
};

}  // namespace game
