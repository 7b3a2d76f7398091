#include "effects/FastMotionBlur.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderImage.h"
#include "platform/render/Shader.h"

namespace game {

DS_DEFINE_COMPONENT(FastMotionBlur, ds::ImageEffect)

namespace {

/// The shader property numbers, looked up once for the class.
struct BlurProperties {
    int currentToPrevious = ds::Shader::propertyToID("_CurrentToPreviousViewProjectionMatrix");
    int distance = ds::Shader::propertyToID("_Distance");
    int blurTex = ds::Shader::propertyToID("_BlurTex");
};
const BlurProperties& properties() {
    static const BlurProperties ids;
    return ids;
}

}  // namespace

void FastMotionBlur::describe(ds::TypeBuilder<FastMotionBlur>& t) {
    t.field("Distance", &FastMotionBlur::Distance)
        .field("FastFilter", &FastMotionBlur::FastFilter)
        .field("cam", &FastMotionBlur::cam)
        .field("motionBlurMaterial", &FastMotionBlur::motionBlurMaterial)
        .field("mask", &FastMotionBlur::mask);
}

int FastMotionBlur::blurSide(int screenPixels, std::int32_t fastFilter) {
    return std::max(1, screenPixels / std::max(1, fastFilter));
}

float FastMotionBlur::combinedShare(float own, float taken) { return std::sqrt(own * own + taken * taken); }

bool FastMotionBlur::takeCameraMotionBlur(float shutterShare) {
    // Without its camera or material this effect copies the frame unblurred: the volume keeps its own pass.
    if (cam.get() == nullptr || motionBlurMaterial.target == nullptr) return false;
    m_takenShare = std::max(0.0f, shutterShare);
    return true;
}

void FastMotionBlur::onStart() {
    cam = getComponent<ds::Camera>();
    const ds::Texture2D* maskTexture = mask.target != nullptr ? mask.target : &ds::Texture2D::white();
    ds::Shader::setGlobalTexture(engine(), "_MaskTex", maskTexture);
}

void FastMotionBlur::onRenderImage(ds::RenderImage& source, ds::RenderImage& destination) {
    ds::Camera* camera = cam.get();
    ds::Material* material = motionBlurMaterial.target;
    const float taken = m_takenShare;
    m_takenShare = 0.0f;
    if (camera == nullptr || material == nullptr) {
        // Not started yet, or a scene without the shader's material: the frame passes unblurred.
        if (material == nullptr) {
            ds::Log::warningOnce("FastMotionBlur.material", "FastMotionBlur: no motionBlurMaterial; frames pass unblurred");
        }
        ds::Graphics::blit(engine(), source, destination);
        return;
    }
    if (FastFilter < 1) {
        // A divisor below 1 would divide by zero or ask for an image of negative size.
        ds::Log::warningOnce("FastMotionBlur.FastFilter",
                             fmt::format("FastMotionBlur: FastFilter {} is below 1; using 1", FastFilter));
    }
    const BlurProperties& ids = properties();

    viewProj = camera->projectionMatrix() * camera->worldToCameraMatrix();
    currentToPreviousViewProjectionMatrix = previousViewProjection * glm::inverse(viewProj);
    material->setMatrix(ids.currentToPrevious, currentToPreviousViewProjectionMatrix);
    material->setFloat(ids.distance, taken > 0.0f ? combinedShare(1.0f - Distance, taken) : 1.0f - Distance);
    previousViewProjection = viewProj;

    ds::RenderImage& blurred = ds::RenderImage::getTemporary(engine(), blurSide(source.width(), FastFilter),
                                                             blurSide(source.height(), FastFilter), 0,
                                                             source.format());
    ds::Graphics::blit(engine(), source, blurred, *material, 0);
    material->setTexture(ids.blurTex, &blurred);
    // Back to the pool before the composing pass, which still samples it: the pool keeps the image
    // and nothing asks for a temporary image in between.
    ds::RenderImage::releaseTemporary(blurred);
    ds::Graphics::blit(engine(), source, destination, *material, 1);
}

}  // namespace game
