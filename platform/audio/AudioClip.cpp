/*
 * Builds clips in three forms (a length alone, given samples, samples made on demand) and resolves
 * clip names from data files. The length is stored apart from the samples, so a made clip can be
 * timed without running its maker. samples() fills the cache when asked, and once the cache is
 * released the next call runs the maker again.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/JsonExcerpt.h"
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioLibrary.h"

namespace ds {

AudioClip::AudioClip(std::string name, float lengthSeconds)
    : m_name(std::move(name)), m_lengthSeconds(std::max(lengthSeconds, 0.0f)) {}

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRateHz)
    : m_name(std::move(name)), m_samples(std::move(samples)), m_sampleRateHz(sampleRateHz) {
    DS_ASSERT(sampleRateHz > 0, "give a clip with samples a sample rate above 0 Hz");
    if (m_sampleRateHz <= 0) {
        // Past the assertion, a bad rate leaves an empty clip of length 0 and keeps the division
        // below from dividing by zero.
        m_samples.clear();
        m_sampleRateHz = 0;
        return;
    }
    // For example, 22050 samples at 44100 Hz give 0.5 s.
    m_lengthSeconds = static_cast<float>(static_cast<double>(m_samples.size()) / m_sampleRateHz);
}

AudioClip::AudioClip(std::string name, float lengthSeconds, int sampleRateHz, SampleMaker make)
    : m_name(std::move(name)), m_lengthSeconds(std::max(lengthSeconds, 0.0f)), m_make(std::move(make)),
      m_sampleRateHz(sampleRateHz) {
    DS_ASSERT(sampleRateHz > 0 && m_make != nullptr, "give a made clip a sample rate above 0 Hz and a maker");
    if (m_sampleRateHz <= 0 || m_make == nullptr) {
        // Without a usable rate or maker the clip has no samples but keeps its length, so it can
        // still be timed.
        m_make = nullptr;
        m_sampleRateHz = 0;
    }
}

std::span<const float> AudioClip::samples() const {
    if (m_make != nullptr && m_samples.empty()) {
        m_samples = m_make();
        const double expected = static_cast<double>(m_lengthSeconds) * m_sampleRateHz;
        // One sample of slack covers rounding: 0.25 s at 22050 Hz expects 5512.5, so 5512 and 5513
        // both pass.
        DS_ASSERT(std::abs(static_cast<double>(m_samples.size()) - expected) <= 1.0,
                  "a clip's sample maker must make as many samples as its length says");
    }
    // The span views the cache itself, so it must not be used after releaseMadeSamples().
    return m_samples;
}

namespace detail {
Result<const AudioClip*> resolveAudioClip(const nlohmann::json& j, const SettingsContext& context) {
    // Null is a valid way to say "no clip", not an error.
    if (j.is_null()) return static_cast<const AudioClip*>(nullptr);
    if (!j.is_string()) return Error{"expected an audio clip name or null, got " + jsonExcerpt(j)};
    const std::string& name = j.get_ref<const std::string&>();
    if (context.engine == nullptr) return Error{"no engine to find audio clip '" + name + "' in"};
    const AudioClip* found = audioLibrary(*context.engine).find(name);
    if (found == nullptr) return Error{"no audio clip named '" + name + "'"};
    return found;
}
}  // namespace detail

}  // namespace ds
