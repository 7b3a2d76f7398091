/*
 * Waits a fixed time and then loads the menu scene, while the slider shows the elapsed share of
 * that wait. The bar is worked out from the clock and does not drive the load.
 */
#include "frontend/LoadingScript.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"

namespace game {

DS_DEFINE_COMPONENT(LoadingScript, ds::Component)

void LoadingScript::describe(ds::TypeBuilder<LoadingScript>& t) { t.field("loadingSlider", &LoadingScript::loadingSlider); }

void LoadingScript::onStart() {
    ds::Time& time = engine().time();
    time.setTargetFrameRate(60);
    time.setTimeScale(1.0f);
    // Makes the bar begin at 0 even if the clock was already running.
    m_startTime = time.time();
    startRoutine(DelayToLoadMenu());
}

void LoadingScript::onFrame() {
    if (ds::Slider* slider = loadingSlider.get()) {
        const double elapsed = engine().time().time() - m_startTime;
        // After 0.5 s the bar stands at 0.25; the clamp holds it at 1 if the scene change comes
        // late.
        slider->setValue(static_cast<float>(std::clamp(elapsed / kWaitSeconds, 0.0, 1.0)));
    }
}

ds::Routine LoadingScript::DelayToLoadMenu() {
    co_await ds::WaitSeconds{kWaitSeconds};
    engine().loadScene(kMenuBuildIndex);
}

}  // namespace game
