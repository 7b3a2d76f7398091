#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"
// Reflection.h's inline traits for Ref<SceneObject> need the complete type in every includer.
#include "platform/core/SceneObject.h"

namespace ds {

/// A named sound: its length, and optionally the mono samples a device plays (sounds are made by
/// the game itself). A clip without samples still has a length, so the model times it exactly
/// like a real one. Clips live in the AudioLibrary.
class AudioClip {
public:
    /// A clip of `lengthSeconds` (negative values count as 0) without sample data.
    AudioClip(std::string name, float lengthSeconds);
    /// A clip made from mono samples in -1..1 at `sampleRateHz` (> 0); the length follows from them.
    AudioClip(std::string name, std::vector<float> samples, int sampleRateHz);
    /// A clip of `lengthSeconds` whose samples `make` produces the first time they are asked for:
    /// a run that plays nothing (headless) never pays for making them. `make` must return
    /// lengthSeconds × sampleRateHz samples (rounded).
    using SampleMaker = std::function<std::vector<float>()>;
    AudioClip(std::string name, float lengthSeconds, int sampleRateHz, SampleMaker make);

    const std::string& name() const { return m_name; }
    float lengthSeconds() const { return m_lengthSeconds; }
    bool hasSamples() const { return !m_samples.empty() || m_make != nullptr; }
    /// Mono samples in -1..1; empty for a clip made from a length alone. Main thread only (a clip
    /// with a sample maker makes them here, and again after `releaseMadeSamples`).
    std::span<const float> samples() const;
    /// A made clip's samples go once a backend holds its own copy (it asks again only when the
    /// revision changes); a later `samples()` makes them anew. Samples given, not made, stay.
    void releaseMadeSamples() const {
        if (m_make) std::vector<float>().swap(m_samples);
    }
    /// 0 for a clip without samples.
    int sampleRateHz() const { return m_sampleRateHz; }
    /// Counts replacements of this clip in the library, so a backend can tell its copy is stale.
    std::uint32_t revision() const { return m_revision; }

private:
    friend class AudioLibrary;

    std::string m_name;
    float m_lengthSeconds = 0.0f;
    mutable std::vector<float> m_samples;
    mutable SampleMaker m_make;  // kept: released samples are made again
    int m_sampleRateHz = 0;
    std::uint32_t m_revision = 0;
};

/// A clip named by a component field. Clips live in the process-wide library, which outlives
/// every component, so the pointer never dangles.
struct AudioClipRef {
    const AudioClip* target = nullptr;
    explicit operator bool() const { return target != nullptr; }
    friend bool operator==(const AudioClipRef&, const AudioClipRef&) = default;
};

namespace detail {
/// A clip name (or null) from a data file, looked up in the clip library of the context's engine.
Result<const AudioClip*> resolveAudioClip(const nlohmann::json& j, const SettingsContext& context);
}  // namespace detail

template <>
struct FieldTraits<AudioClipRef> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static void read(const AudioClipRef& v, FieldReading& r) { r.text = v.target ? v.target->name() : ""; }
    static Status apply(AudioClipRef& v, const nlohmann::json& j, const SettingsContext& context) {
        auto found = detail::resolveAudioClip(j, context);
        if (!found.ok()) return found.error();
        v.target = found.value();
        return okStatus();
    }
};

}  // namespace ds
