#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/core/Reflection.h"
#include "platform/render/Texture.h"

namespace ds {

class Engine;
class GraphicsBackend;

/// The colour format of a render image.
enum class RenderFormat { Rgba8, RgbaHalf };
std::span<const std::string_view> enumNames(RenderFormat);

/// An image the renderer draws into: a camera's frame, the screen, a camera's target (the
/// minimap) or a temporary image of an image effect. Temporary images come from a pool of each
/// engine, keyed by size, depth bits and format, so effects that ask for the same image every
/// frame create none after the first. Not copyable: a renderer keys its GPU copy by the image.
class RenderImage : public Texture {
public:
    /// An image the caller owns (the screen, a camera target). Sides must be at least 1.
    RenderImage(std::string name, int width, int height, int depthBits, RenderFormat format);
    ~RenderImage() override;
    RenderImage(const RenderImage&) = delete;
    RenderImage& operator=(const RenderImage&) = delete;

    int depthBits() const { return m_depthBits; }
    RenderFormat format() const { return m_format; }
    bool isTemporary() const { return m_temporary; }
    /// Changes the size of an owned image (the screen after a window resize).
    void setSize(int width, int height);

    /// A pooled image of `engine`'s, of exactly this description, free until released. Sides
    /// must be >= 1. The image stays alive after release (the pool keeps it, as long as the
    /// engine lives), so a material may still sample it until the next request of the same
    /// description hands it out again.
    static RenderImage& getTemporary(Engine& engine, int width, int height, int depthBits = 0,
                                     RenderFormat format = RenderFormat::Rgba8);
    /// Hands a temporary image back; releasing twice or releasing an owned image is a bug.
    static void releaseTemporary(RenderImage& image);
    /// Images `engine`'s pool holds (free or handed out).
    static std::size_t pooledCount(Engine& engine);
    /// Images of `engine`'s pool handed out and not released.
    static std::size_t temporariesInUse(Engine& engine);
    /// Frees the images of `engine`'s pool not handed out. Only where no material still names
    /// one (tests, scene loads, a resize).
    static void releaseUnusedTemporaries(Engine& engine);

    /// The backend holding a GPU copy of this image, told when the image goes. Set by the
    /// backend when it makes the copy, and cleared when it drops it.
    void setHeldBy(GraphicsBackend* backend) const { m_heldBy = backend; }

    /// A named image of `engine` (a camera target a scene names, such as the minimap), living as
    /// long as the engine, so a `RenderImageRef` of its scenes never dangles. A name that exists
    /// keeps its image and takes the new description.
    static RenderImage& add(Engine& engine, const std::string& name, int width, int height, int depthBits = 24,
                            RenderFormat format = RenderFormat::Rgba8);
    /// The image of that name in `engine`, or nullptr.
    static RenderImage* find(Engine& engine, std::string_view name);

private:
    int m_depthBits = 0;
    RenderFormat m_format = RenderFormat::Rgba8;
    bool m_temporary = false;
    bool m_inUse = false;
    mutable GraphicsBackend* m_heldBy = nullptr;
};

/// A named render image in a component field (a camera's target).
struct RenderImageRef {
    RenderImage* target = nullptr;
    explicit operator bool() const { return target != nullptr; }
    RenderImage* operator->() const { return target; }
    friend bool operator==(const RenderImageRef&, const RenderImageRef&) = default;
};

namespace detail {
Result<RenderImage*> resolveRenderImage(const nlohmann::json& j, const SettingsContext& context);
}

template <>
struct FieldTraits<RenderImageRef> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static void read(const RenderImageRef& v, FieldReading& r) { r.text = v.target ? v.target->name() : ""; }
    static Status apply(RenderImageRef& v, const nlohmann::json& j, const SettingsContext& context) {
        auto found = detail::resolveRenderImage(j, context);
        if (!found.ok()) return found.error();
        v.target = found.value();
        return okStatus();
    }
};

}  // namespace ds
