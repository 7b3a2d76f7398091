#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflection.h"

namespace ds {
class Image;
class UiPolyline;
}

namespace scenes {

/// The drawn outlines of the chosen map's six courses on the track buttons: each time the track
/// panel shows, the lines take the shape of the courses of the map chosen then ("SELECTED_MAP"),
/// from the race data (whatever tracks the data holds), and the cards and the page take the
/// map's own colours.
class TrackPreviews : public ds::Component {
    DS_COMPONENT(TrackPreviews)
public:
    std::vector<ds::Ref<ds::UiPolyline>> lines;
    std::vector<ds::Ref<ds::Image>> cards;
    ds::Ref<ds::Image> page;

    static void describe(ds::TypeBuilder<TrackPreviews>& t);

protected:
    void onEnable() override;
};

}  // namespace scenes
