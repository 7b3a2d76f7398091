#pragma once

#include <string>
#include <vector>

#include "platform/core/Reflection.h"

namespace ds {

/// One key of an AnimationCurve: value at a time, with the slopes (value per unit of time) on
/// its left (`inTangent`) and right (`outTangent`).
struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

/// An authored key-framed curve mapping one float to another (response curves). Between two keys
/// it is the cubic Hermite through their values with the left key's outTangent and the right
/// key's inTangent; before the first key it is the first value, after the last the last value;
/// an empty curve is 0 everywhere. Keys are kept sorted by time. Evaluation allocates nothing.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<CurveKey> keys);

    /// The value `v` everywhere.
    static AnimationCurve constant(float v);
    /// v0 at t0 to v1 at t1 along a straight line, held flat outside.
    static AnimationCurve linear(float t0, float v0, float t1, float v1);

    float evaluate(float t) const;

    /// Inserts a key in time order (after any keys of the same time).
    void addKey(const CurveKey& key);
    const std::vector<CurveKey>& keys() const { return m_keys; }
    std::size_t length() const { return m_keys.size(); }

    friend bool operator==(const AnimationCurve&, const AnimationCurve&);

private:
    std::vector<CurveKey> m_keys;
};

inline bool operator==(const CurveKey& a, const CurveKey& b) {
    return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent && a.outTangent == b.outTangent;
}
inline bool operator==(const AnimationCurve& a, const AnimationCurve& b) { return a.m_keys == b.m_keys; }

/// Data files give a curve as a list of keys, each [time, value] (flat tangents) or
/// [time, value, inTangent, outTangent]. Times must be finite and non-decreasing.
template <>
struct FieldTraits<AnimationCurve> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static void read(const AnimationCurve& v, FieldReading& r);
    static Status apply(AnimationCurve& v, const nlohmann::json& j, const SettingsContext& context);
};

}  // namespace ds
