#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace ds {
class Image;
}

namespace game {

/// Data of one track button under the track panel: the level it stands for and its lock picture.
class Track_ID : public ds::Component {
    DS_COMPONENT(Track_ID)
public:
    std::int32_t level_ID = 0;
    ds::Ref<ds::Image> lockImage;

    static void describe(ds::TypeBuilder<Track_ID>& t);
};

}  // namespace game
