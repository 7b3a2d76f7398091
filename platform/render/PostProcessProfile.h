#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Reflection.h"

namespace ds {

class Engine;

/// A named set of image-effect settings that a `PostProcessVolume` applies to its camera. The
/// game makes its profiles itself and registers them with `add` in an engine; registered profiles
/// live as long as that engine, so a `PostProcessProfileRef` of its scenes never dangles.
class PostProcessProfile {
public:
    explicit PostProcessProfile(std::string name) : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }

    bool motionBlur = false;
    float motionBlurShutterAngle = 270.0f;    ///< degrees of a frame the shutter is open, 0..360
    std::int32_t motionBlurSampleCount = 10;  ///< samples along the blur, 1 and up

    /// Registers `profile` under its name. A name that exists keeps its entry and takes the new
    /// values, so references to it stay valid.
    static PostProcessProfile& add(Engine& engine, PostProcessProfile profile);
    /// The profile of that name registered in `engine`, or nullptr.
    static PostProcessProfile* find(Engine& engine, std::string_view name);

private:
    std::string m_name;
};

/// A profile named by a component field (a data file names it by its registered name).
struct PostProcessProfileRef {
    PostProcessProfile* target = nullptr;
    explicit operator bool() const { return target != nullptr; }
    PostProcessProfile* operator->() const { return target; }
    friend bool operator==(const PostProcessProfileRef&, const PostProcessProfileRef&) = default;
};

namespace detail {
Result<PostProcessProfile*> resolvePostProcessProfile(const nlohmann::json& j, const SettingsContext& context);
}

template <>
struct FieldTraits<PostProcessProfileRef> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static void read(const PostProcessProfileRef& v, FieldReading& r) { r.text = v.target ? v.target->name() : ""; }
    static Status apply(PostProcessProfileRef& v, const nlohmann::json& j, const SettingsContext& context) {
        auto found = detail::resolvePostProcessProfile(j, context);
        if (!found.ok()) return found.error();
        v.target = found.value();
        return okStatus();
    }
};

}  // namespace ds
