#include "platform/render/PostProcessVolume.h"

namespace ds {

DS_DEFINE_COMPONENT(PostProcessVolume, Component)

void PostProcessVolume::describe(TypeBuilder<PostProcessVolume>& t) {
    t.field("profile", &PostProcessVolume::profile)
        .field("weight", &PostProcessVolume::weight)
        .property("motionBlurActive", [](const PostProcessVolume& v) { return v.motionBlurActive(); })
        .primary("profile");
}

bool PostProcessVolume::motionBlurActive() const {
    return isActiveAndEnabled() && weight > 0.0f && profile && profile->motionBlur;
}

}  // namespace ds
