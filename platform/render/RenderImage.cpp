/*
 * Manages render images in two stores per engine: a pool of reusable temporaries and a map of
 * named images. A temporary goes from getTemporary to its user and back through releaseTemporary,
 * which only changes a flag; releaseUnusedTemporaries is what destroys free ones. Named images are
 * made or updated by add and looked up by find, which also serves the JSON resolver for component
 * fields. Both stores hold images through unique_ptr, so references stay valid while the
 * containers grow.
 */
#include "platform/render/RenderImage.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/render/GraphicsBackend.h"

namespace ds {

namespace {
// The temporary images of one engine, held in its service slots.
struct TemporaryImages {
    std::vector<std::unique_ptr<RenderImage>> images;
};
std::vector<std::unique_ptr<RenderImage>>& pool(Engine& engine) {
    return engine.services().findOrMake<TemporaryImages>().images;
}
// The named images of one engine, held in its service slots.
struct NamedImages {
    std::map<std::string, std::unique_ptr<RenderImage>, std::less<>> images;
};
std::map<std::string, std::unique_ptr<RenderImage>, std::less<>>& named(Engine& engine) {
    return engine.services().findOrMake<NamedImages>().images;
}
}  // namespace

std::span<const std::string_view> enumNames(RenderFormat) {
    // Listed in the order of the enumerators, so a format's value matches its name's position;
    // keep both in step.
    static constexpr std::array<std::string_view, 2> kNames{"Rgba8", "RgbaHalf"};
    return kNames;
}

RenderImage::RenderImage(std::string name, int width, int height, int depthBits, RenderFormat format)
    : Texture(std::move(name), width, height), m_depthBits(depthBits), m_format(format) {
    DS_ASSERT(width >= 1 && height >= 1, "a render image is at least 1×1 pixels");
}

RenderImage::~RenderImage() {
    // The backend keys its GPU copy by this image, so it has to hear of the end before the address
    // can be used again.
    if (m_heldBy != nullptr) m_heldBy->forget(*this);
}

void RenderImage::setSize(int width, int height) {
    DS_ASSERT(width >= 1 && height >= 1, "a render image is at least 1×1 pixels");
    // The pool matches requests by size, so resizing a temporary would change which requests it
    // answers while someone is using it.
    DS_ASSERT(!m_temporary, "temporary images keep the size they were asked with");
    resize(width, height);
}

RenderImage& RenderImage::getTemporary(Engine& engine, int width, int height, int depthBits, RenderFormat format) {
    DS_ASSERT(width >= 1 && height >= 1, "a temporary image is at least 1×1 pixels");
    auto& images = pool(engine);
    for (auto& image : images) {
        // The whole description must match: a free 320×180 image does not serve a request for
        // 320×181. After a size change the old images therefore stay pooled until
        // releaseUnusedTemporaries runs.
        if (!image->m_inUse && image->width() == width && image->height() == height &&
            image->m_depthBits == depthBits && image->m_format == format) {
            image->m_inUse = true;
            return *image;
        }
    }
    auto made = std::make_unique<RenderImage>("TempImage", width, height, depthBits, format);
    made->m_temporary = true;
    made->m_inUse = true;
    images.push_back(std::move(made));
    // The local pointer is empty after the move, so the reference is taken from the pool.
    return *images.back();
}

void RenderImage::releaseTemporary(RenderImage& image) {
    DS_ASSERT(image.m_temporary, "only images from getTemporary go back to the pool");
    DS_ASSERT(image.m_inUse, "a temporary image was released twice");
    // The object stays in the pool, so a pass may still read it, as renderMotionBlur does in its
    // second blit, provided no matching request comes in between.
    image.m_inUse = false;
}

std::size_t RenderImage::pooledCount(Engine& engine) { return pool(engine).size(); }

std::size_t RenderImage::temporariesInUse(Engine& engine) {
    std::size_t count = 0;
    for (const auto& image : pool(engine)) count += image->m_inUse ? 1u : 0u;
    return count;
}

void RenderImage::releaseUnusedTemporaries(Engine& engine) {
    // Erasing destroys the images, and each destructor notifies the backend holding a copy.
    // References to released temporaries dangle from here on, while those still in use are
    // untouched.
    std::erase_if(pool(engine), [](const std::unique_ptr<RenderImage>& image) { return !image->m_inUse; });
}

RenderImage& RenderImage::add(Engine& engine, const std::string& name, int width, int height, int depthBits,
                              RenderFormat format) {
    DS_ASSERT(!name.empty(), "give a named render image a name");
    auto& slot = named(engine)[name];
    if (!slot) {
        slot = std::make_unique<RenderImage>(name, width, height, depthBits, format);
    } else {
        // Updates the existing object so that every RenderImageRef to it stays valid. The assert
        // in setSize against temporaries holds, because only getTemporary sets that flag.
        slot->setSize(width, height);
        slot->m_depthBits = depthBits;
        slot->m_format = format;
    }
    return *slot;
}

RenderImage* RenderImage::find(Engine& engine, std::string_view name) {
    auto& images = named(engine);
    auto it = images.find(name);
    return it == images.end() ? nullptr : it->second.get();
}

namespace detail {

Result<RenderImage*> resolveRenderImage(const nlohmann::json& j, const SettingsContext& context) {
    // Null clears the field and succeeds; a wrong type, an absent engine or an unknown name
    // returns an error, and apply then keeps the previous target.
    if (j.is_null()) return static_cast<RenderImage*>(nullptr);
    if (!j.is_string()) return Error{"expected a render image name or null"};
    const std::string& name = j.get_ref<const std::string&>();
    if (context.engine == nullptr) return Error{"no engine to find render image '" + name + "' in"};
    if (RenderImage* found = RenderImage::find(*context.engine, name)) return found;
    return Error{"no render image named '" + name + "'"};
}

}  // namespace detail

}  // namespace ds
