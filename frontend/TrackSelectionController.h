#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace ds {
class Button;
class Image;
class Text;
}  // namespace ds

namespace game {

/// The menu's map and track panels: stores the chosen map and track, highlights the choice, names
/// each map's levels, and loads the map's race scene.
class TrackSelectionController : public ds::Component {
    DS_COMPONENT(TrackSelectionController)
public:
    ds::Ref<ds::Button> playButton;
    ds::Ref<ds::Button> themeNextButton;
    std::int32_t selectedMapIndex = 0;
    std::int32_t selectedTrackIndex = 0;
    std::vector<ds::Ref<ds::Image>> selectedMapImages;
    std::vector<ds::Ref<ds::Image>> selectedTrackImages;
    std::vector<ds::Ref<ds::Text>> levelNames;

    /// Race scene build index for map index 0..3 (3: the placeholder of a fourth map).
    static constexpr std::array<int, 4> kSceneOfMap = {2, 3, 4, 5};
    /// The six level labels of maps 0..2.
    static const std::array<std::array<std::string_view, 6>, 3>& levelLabels();

    void Button_OnMapSelect(std::int32_t mapIndex);
    void Button_themeBack();
    void AfterMapSelectedNextButton();
    void Button_OnTrackSelect(std::int32_t trackIndex);
    /// Loads the race scene of `selectedMapIndex` (not the stored keys) when map and track are valid.
    void Button_OnPlayClicked();

    static void describe(ds::TypeBuilder<TrackSelectionController>& t);
};

}  // namespace game
