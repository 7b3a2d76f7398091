#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace ds {
class SceneObject;
class Text;
}  // namespace ds

namespace game {

/// One track of a race scene: its spawn point, its computer cars, its objective pop-up and its
/// finish point. The race manager activates the selected one at start; the others stay inactive.
class Track_Controller : public ds::Component {
    DS_COMPONENT(Track_Controller)
public:
    ds::Ref<ds::SceneObject> SpawnPoint;
    ds::Ref<ds::SceneObject> AI_Car_1;
    ds::Ref<ds::SceneObject> AI_Car_2;
    ds::Ref<ds::SceneObject> AI_Car_3;
    ds::Ref<ds::SceneObject> levelPopUpObjective;
    ds::Ref<ds::SceneObject> finishPosition;
    ds::Ref<ds::Text> distanceText;

    /// The distance read-out: metres / 1000 with two decimals and " km".
    static std::string distanceLabel(float metres);
    /// The hundredths of a kilometre `distanceLabel(metres)` shows, or -1 where its rounding is
    /// too near a tie to tell without formatting: the read-out is formatted only when this changes.
    static std::int64_t shownHundredths(float metres);

    static void describe(ds::TypeBuilder<Track_Controller>& t);

protected:
    void onEnable() override;
    void onFrame() override;

private:
    // What the read-out shows, so a frame that would show the same text formats nothing.
    std::int64_t m_shownHundredths = -1;
    std::string m_shownText;
};

}  // namespace game
