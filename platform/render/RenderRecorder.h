#pragma once

#include <optional>
#include <vector>

#include "platform/render/Material.h"

namespace ds {

class RenderImage;
class Texture;

/// One image copy as the renderer would run it.
struct BlitRecord {
    const Texture* source = nullptr;
    const RenderImage* destination = nullptr;
    int destinationWidth = 0;
    int destinationHeight = 0;
    int pass = -1;                     ///< -1: a plain copy without material
    std::optional<Material> material;  ///< the material's values at the time of the copy
};

/// Keeps the image copies of the frames while recording is on (tests, `dunestrike` dumps), so the
/// effect code is observable without a GPU. Off by default: then nothing is copied or kept.
class RenderRecorder {
public:
    static void setRecording(bool recording);
    static bool recording();
    static void record(BlitRecord record);
    static const std::vector<BlitRecord>& blits();
    static void clear();
};

}  // namespace ds
