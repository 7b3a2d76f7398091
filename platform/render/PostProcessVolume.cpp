#include "platform/render/PostProcessVolume.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderImage.h"

namespace ds {

DS_DEFINE_COMPONENT(PostProcessVolume, Component)

namespace {
struct BlurProperties {
    int currentToPrevious = Shader::propertyToID("_CurrentToPreviousViewProjectionMatrix");
    int shutter = Shader::propertyToID("_ShutterFraction");
    int samples = Shader::propertyToID("_SampleCount");
    int blur = Shader::propertyToID("_BlurTex");
};
const BlurProperties& properties() {
    static const BlurProperties ids;
    return ids;
}
constexpr std::int32_t kMaxSamples = 32;
/// The smear is worked out at a quarter of the size in each direction, as the boost blur does: a soft
/// effect loses nothing by it, and a full-size pass of many samples is what software GL cannot afford.
constexpr int kBlurDivisor = 4;
}  // namespace

void PostProcessVolume::describe(TypeBuilder<PostProcessVolume>& t) {
    t.field("profile", &PostProcessVolume::profile)
        .field("weight", &PostProcessVolume::weight)
        .property("motionBlurActive", [](const PostProcessVolume& v) { return v.motionBlurActive(); })
        .primary("profile");
}

bool PostProcessVolume::motionBlurActive() const {
    return isActiveAndEnabled() && weight > 0.0f && profile && profile->motionBlur;
}

Material& PostProcessVolume::motionBlurMaterial() {
    static Material material("PostProcessMotionBlur", "Hidden/PostProcessMotionBlur", 2);
    return material;
}

Mat4 PostProcessVolume::stepCameraMotion(const Camera& camera) {
    const std::uint64_t frame = object().scene().engine().time().frameCount();
    const Mat4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    // Only the frame right after a blurred one has a motion to show; otherwise (the first frame,
    // the blur just switched back on) an all-zero matrix, which the shader reads as no motion.
    const bool follows = m_blurredBefore && m_lastBlurredFrame + 1 == frame;
    const Mat4 currentToPrevious = follows ? m_previousViewProjection * glm::inverse(viewProjection) : Mat4(0.0f);
    m_previousViewProjection = viewProjection;
    m_lastBlurredFrame = frame;
    m_blurredBefore = true;
    return currentToPrevious;
}

float PostProcessVolume::shutterShare() const {
    const float angle = std::clamp(profile ? profile->motionBlurShutterAngle : 0.0f, 0.0f, 360.0f);
    return angle / 360.0f * std::clamp(weight, 0.0f, 1.0f);
}

void PostProcessVolume::skipMotionBlur(const Camera& camera) { stepCameraMotion(camera); }

void PostProcessVolume::renderMotionBlur(const Camera& camera, const Texture& source, RenderImage& destination) {
    const BlurProperties& ids = properties();
    const Mat4 currentToPrevious = stepCameraMotion(camera);

    Material& material = motionBlurMaterial();
    material.setMatrix(ids.currentToPrevious, currentToPrevious);
    material.setFloat(ids.shutter, shutterShare());
    const std::int32_t samples = std::clamp(profile ? profile->motionBlurSampleCount : 1, 1, kMaxSamples);
    material.setFloat(ids.samples, static_cast<float>(samples));
    RenderImage& smear = RenderImage::getTemporary(engine(), std::max(1, source.width() / kBlurDivisor),
                                                   std::max(1, source.height() / kBlurDivisor), 0,
                                                   destination.format());
    Graphics::blit(engine(), source, smear, material, 0);
    material.setTexture(ids.blur, &smear);
    // Released before the compose reads it, as the pool allows: nothing asks for an image between.
    RenderImage::releaseTemporary(smear);
    Graphics::blit(engine(), source, destination, material, 1);
}

}  // namespace ds
