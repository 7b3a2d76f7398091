/*
 * Builds, edits, samples and serialises key-framed float curves. The code relies on one invariant,
 * that m_keys is ordered by time: the constructor sorts, addKey inserts in place, and evaluate can
 * therefore binary-search. FieldTraits::read writes the keys as text in the layout that apply
 * accepts, and apply builds its result through the same constructor.
 */
#include "platform/core/AnimationCurve.h"

#include "platform/core/JsonExcerpt.h"
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ds {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : m_keys(std::move(keys)) {
    // Stable, so keys that share a time keep their given order, which decides the value on each
    // side of a jump.
    std::stable_sort(m_keys.begin(), m_keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::constant(float v) { return AnimationCurve({CurveKey{0.0f, v, 0.0f, 0.0f}}); }

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    const float dt = t1 - t0;
    // Two keys at one time have no slope; 0 avoids the division. Swapped end points still work,
    // because the slope is the same either way and the constructor reorders the keys.
    const float slope = dt != 0.0f ? (v1 - v0) / dt : 0.0f;
    return AnimationCurve({CurveKey{t0, v0, slope, slope}, CurveKey{t1, v1, slope, slope}});
}

void AnimationCurve::addKey(const CurveKey& key) {
    auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key.time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    m_keys.insert(at, key);
}

float AnimationCurve::evaluate(float t) const {
    if (m_keys.empty()) return 0.0f;
    // Every comparison with NaN is false, so without this test the search below would return end()
    // and be dereferenced.
    if (std::isnan(t)) return m_keys.front().value;
    if (t <= m_keys.front().time) return m_keys.front().value;
    if (t >= m_keys.back().time) return m_keys.back().value;
    // First key strictly after t; its predecessor is at or before t.
    auto right = std::upper_bound(m_keys.begin(), m_keys.end(), t,
                                  [](float time, const CurveKey& k) { return time < k.time; });
    // The range checks leave t at or after the first key and before the last, so both neighbours
    // exist.
    const CurveKey& b = *right;
    const CurveKey& a = *(right - 1);
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    const float s = (t - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite weights. Halfway between (0, 0) and (2, 2) with slopes 1, s is 0.5, the weights are
    // 0.5, 0.125, 0.5 and -0.125, and the result is 0.25 + 1 - 0.25 = 1.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit time; Hermite on [0, 1] wants them per unit of s.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

void FieldTraits<AnimationCurve>::read(const AnimationCurve& v, FieldReading& r) {
    std::string text = "[";
    for (std::size_t i = 0; i < v.keys().size(); ++i) {
        const CurveKey& k = v.keys()[i];
        if (i > 0) text += ", ";
        text += fmt::format("[{}, {}, {}, {}]", k.time, k.value, k.inTangent, k.outTangent);
    }
    text += "]";
    r.text = std::move(text);
    r.count = v.keys().size();
}

Status FieldTraits<AnimationCurve>::apply(AnimationCurve& v, const nlohmann::json& j, const SettingsContext&) {
    if (!j.is_array()) return detail::jsonError("a list of keys [time, value(, inTangent, outTangent)]", j);
    std::vector<CurveKey> keys;
    keys.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        const nlohmann::json& key = j[i];
        const bool shapeOk = key.is_array() && (key.size() == 2 || key.size() == 4) &&
                             std::all_of(key.begin(), key.end(), [](const nlohmann::json& n) { return n.is_number(); });
        if (!shapeOk) {
            return Error{fmt::format("[{}]: expected [time, value] or [time, value, inTangent, outTangent], got {}", i,
                                     jsonExcerpt(key))};
        }
        // With only two numbers given, both tangents keep their default of 0.
        CurveKey k;
        k.time = key[0].get<float>();
        k.value = key[1].get<float>();
        if (key.size() == 4) {
            k.inTangent = key[2].get<float>();
            k.outTangent = key[3].get<float>();
        }
        // Tested after narrowing to float, because a finite JSON number such as 1e39 is beyond
        // float's range.
        if (!std::isfinite(k.time) || !std::isfinite(k.value) || !std::isfinite(k.inTangent) ||
            !std::isfinite(k.outTangent)) {
            return Error{fmt::format("[{}]: numbers must be finite, got {}", i, jsonExcerpt(key))};
        }
        if (!keys.empty() && k.time < keys.back().time) {
            return Error{fmt::format("[{}]: key times must not decrease ({} after {})", i, k.time, keys.back().time)};
        }
        keys.push_back(k);
    }
    // Assigned only once every key has passed, so a failed apply leaves v as it was.
    v = AnimationCurve(std::move(keys));
    return okStatus();
}

}  // namespace ds
