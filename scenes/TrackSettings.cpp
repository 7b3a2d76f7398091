/*
 * Turns a track's JSON into `TrackSettings`, or into an error that names the file and the field.
 * `parseTrack` wraps `parseTrackFields`, which checks the schema version, then reads the course,
 * the racing line and the places along the course. List readers hand their error back at once,
 * while checks made through a `JsonFields` come out when its `finish` is called. The limits set
 * here are what the path sampling later builds on.
 */
#include "scenes/TrackSettings.h"

#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/JsonExcerpt.h"
#include "scenes/JsonFields.h"

namespace scenes {

namespace {

bool finite(float v) { return std::isfinite(v); }

// Bounds that keep a track file from costing unbounded memory or time; the real tracks sit far
// inside them (under 100 points and 7 km).
constexpr std::size_t kMaxPoints = 10000;
constexpr float kMaxCoordinate = 20000.0f;  // m from the origin, on either axis
// Also bounds the sampling: at one sample every 3 m this is about 33,000, plus the rounding up in
// each segment.
constexpr float kMaxCourseLength = 100000.0f;
// Counted for each list by itself, not for the whole track.
constexpr std::size_t kMaxPlacements = 1000;

// A number read as float: within float's range, else nothing (the conversion would be undefined).
std::optional<float> asFloat(const nlohmann::json& value) {
    // Callers check that the value is a number first; `get` throws on a string or an object.
    const double number = value.get<double>();
    // Written as a negated test so that NaN is refused too, as it fails every comparison. 1e39
    // fits a double but not a float and gives nothing.
    if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
    return static_cast<float>(number);
}

/// [x, z] or [at, value] pairs.
ds::Status readPairs(const nlohmann::json* value, const std::string& file, const std::string& path,
                     std::vector<ds::Vec2>& out) {
    // An absent list is no error here and leaves `out` as it was. Whether the field is required is
    // decided where the caller asks for the child.
    if (value == nullptr) return ds::okStatus();
    if (!value->is_array()) return ds::Error{fmt::format("{}: {}: expected a list of [a, b] pairs", file, path)};
    // Checked before any entry is read, so an oversized list costs no copying.
    if (value->size() > kMaxPoints) {
        return ds::Error{fmt::format("{}: {}: at most {} entries, got {}", file, path, kMaxPoints, value->size())};
    }
    out.clear();
    for (std::size_t i = 0; i < value->size(); ++i) {
        const nlohmann::json& pair = (*value)[i];
        // The order matters: the size has to be known before the two elements are indexed, because
        // reading past the end of a const JSON array is undefined.
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) {
            return ds::Error{fmt::format("{}: {}[{}]: expected [a, b], got {}", file, path, i, ds::jsonExcerpt(pair))};
        }
        const std::optional<float> a = asFloat(pair[0]), b = asFloat(pair[1]);
        if (!a || !b || !finite(*a) || !finite(*b)) {
            return ds::Error{fmt::format("{}: {}[{}]: must be finite", file, path, i)};
        }
        out.push_back(ds::Vec2{*a, *b});
    }
    return ds::okStatus();
}

// Adds the rules that interpolation over the course relies on: shares within 0..1 and in order.
// Equal neighbours are allowed and make a step, as in [0.5, 8], [0.5, 12]. The list need not reach
// 0 or 1, since the end values are held flat.
ds::Status readProfile(const nlohmann::json* value, const std::string& file, const std::string& path,
                       std::vector<ds::Vec2>& out) {
    if (ds::Status read = readPairs(value, file, path, out); !read.ok()) return read;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i].x < 0.0f || out[i].x > 1.0f) {
            return ds::Error{fmt::format("{}: {}[{}]: at must be within 0..1, got {}", file, path, i, out[i].x)};
        }
        if (i > 0 && out[i].x < out[i - 1].x) {
            return ds::Error{fmt::format("{}: {}[{}]: at must not decrease ({} after {})", file, path, i, out[i].x,
                                         out[i - 1].x)};
        }
    }
    return ds::okStatus();
}

ds::Status readPlacement(const nlohmann::json& value, const std::string& file, const std::string& path,
                         TrackPlacement& out) {
    if (value.is_number()) {
        // The short form: 0.25 means a place a quarter of the way round with no offset. A number
        // too large for a float becomes infinity, so the range check below reports it.
        out = TrackPlacement{asFloat(value).value_or(std::numeric_limits<float>::infinity()), 0.0f};
    } else {
        JsonFields fields(value, file, path);
        if (fields.isObject()) {
            fields.number("at", out.at, true);
            fields.number("offset", out.offset);
        }
        // Comes before the range checks, so a missing or mistyped field is reported as such and
        // not as a value out of range.
        if (ds::Status status = fields.finish(); !status.ok()) return status;
    }
    // The finite test is needed because NaN would slip through both comparisons.
    if (!finite(out.at) || out.at < 0.0f || out.at > 1.0f) {
        return ds::Error{fmt::format("{}: {}.at: must be within 0..1, got {}", file, path, out.at)};
    }
    if (!finite(out.offset) || std::fabs(out.offset) > 100.0f) {
        return ds::Error{fmt::format("{}: {}.offset: must be within ±100 m, got {}", file, path, out.offset)};
    }
    return ds::okStatus();
}

ds::Status readPlacements(const nlohmann::json* value, const std::string& file, const std::string& path,
                          std::vector<TrackPlacement>& out) {
    if (value == nullptr) return ds::okStatus();
    if (!value->is_array()) return ds::Error{fmt::format("{}: {}: expected a list of places", file, path)};
    if (value->size() > kMaxPlacements) {
        return ds::Error{fmt::format("{}: {}: at most {} places, got {}", file, path, kMaxPlacements, value->size())};
    }
    out.clear();
    for (std::size_t i = 0; i < value->size(); ++i) {
        TrackPlacement placement;
        // The index goes into the path, so a bad entry is reported as, say, `obstacles[3].at`. The
        // entries may come in any order along the course.
        if (ds::Status status = readPlacement((*value)[i], file, fmt::format("{}[{}]", path, i), placement);
            !status.ok()) {
            return status;
        }
        out.push_back(placement);
    }
    return ds::okStatus();
}

}  // namespace

namespace {

ds::Result<TrackSettings> parseTrackFields(const nlohmann::json& json, std::string_view fileName) {
    const std::string file(fileName);
    TrackSettings track;
    JsonFields top(json, file, "");
    if (!top.isObject()) return top.finish().error();
    std::int32_t version = 0;
    top.integer("schemaVersion", version, true);
    // Compared before the other fields are read, so a file of another schema is refused for its
    // version and not for some field that differs. A failed read skips this and keeps its own
    // error.
    if (!top.failed() && version != TrackSettings::kSchemaVersion) {
        return ds::Error{fmt::format("{}: schemaVersion: expected {}, got {}", file, TrackSettings::kSchemaVersion, version)};
    }
    top.text("name", track.name, true);

    const nlohmann::json* course = top.child("course", true);
    if (course != nullptr) {
        JsonFields fields(*course, file, "course");
        if (fields.isObject()) {
            fields.boolean("closed", track.closed);
            fields.number("width", track.width);
            fields.number("wallHeight", track.wallHeight);
            if (ds::Status s = readPairs(fields.child("points", true), file, "course.points", track.points); !s.ok()) {
                return s.error();
            }
            if (ds::Status s = readProfile(fields.child("widthProfile"), file, "course.widthProfile", track.widthProfile);
                !s.ok()) {
                return s.error();
            }
            if (ds::Status s = readProfile(fields.child("height"), file, "course.height", track.heightProfile); !s.ok()) {
                return s.error();
            }
            // A loop needs three points to enclose anything; an open course can be a single
            // segment. `TrackPath::make` asserts at least two.
            const std::size_t needed = track.closed ? 3 : 2;
            fields.check(track.points.size() >= needed, "points", fmt::format("at least {} points", needed),
                         std::to_string(track.points.size()));
            // The messages are formatted only for a point that fails: a course has thousands.
            for (std::size_t i = 0; i < track.points.size() && !fields.failed(); ++i) {
                const ds::Vec2 p = track.points[i];
                if (std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate) continue;
                fields.check(false, "points", fmt::format("within ±{} m of the origin", kMaxCoordinate),
                             fmt::format("point {} at [{}, {}]", i, p.x, p.y));
            }
            float length = 0.0f;
            // Adds the straight legs between neighbouring control points: 101 points 10 m apart
            // give 1000 m.
            for (std::size_t i = 1; i < track.points.size(); ++i) length += glm::distance(track.points[i], track.points[i - 1]);
            fields.check(length <= kMaxCourseLength, "points", fmt::format("a course of at most {} m", kMaxCourseLength),
                         fmt::format("{} m", length));
            // Points that nearly coincide would give samples without a clear direction between
            // them, and the racing line expects distinct points. The loop stops at the first one
            // that fails.
            for (std::size_t i = 1; i < track.points.size() && !fields.failed(); ++i) {
                if (glm::distance(track.points[i], track.points[i - 1]) > 0.5f) continue;
                fields.check(false, "points", "at least 0.5 m from the point before",
                             fmt::format("point {} at [{}, {}]", i, track.points[i].x, track.points[i].y));
            }
            fields.check(track.width >= 4.0f && track.width <= 60.0f, "width", "within 4..60 m", fmt::format("{}", track.width));
            // Checking the listed widths is enough, because a value interpolated between two of
            // them cannot leave their range.
            for (const ds::Vec2& w : track.widthProfile) {
                fields.check(w.y >= 4.0f && w.y <= 60.0f, "widthProfile", "widths within 4..60 m", fmt::format("{}", w.y));
            }
            fields.check(track.wallHeight >= 0.0f, "wallHeight", ">= 0", fmt::format("{}", track.wallHeight));
        }
        if (ds::Status s = fields.finish(); !s.ok()) return s.error();
    }

    // Optional: without it the speed and grip keep the defaults of `TrackSettings`.
    if (const nlohmann::json* line = top.child("racingLine")) {
        JsonFields fields(*line, file, "racingLine");
        if (fields.isObject()) {
            fields.number("maxSpeed", track.maxSpeed);
            fields.number("cornerGrip", track.cornerGrip);
            fields.check(track.maxSpeed > 0.0f, "maxSpeed", "> 0 m/s", fmt::format("{}", track.maxSpeed));
            // Keeps the root of grip times radius, the target speed in a bend, real and above
            // zero.
            fields.check(track.cornerGrip > 0.0f, "cornerGrip", "> 0 m/s²", fmt::format("{}", track.cornerGrip));
        }
        if (ds::Status s = fields.finish(); !s.ok()) return s.error();
    }

    top.number("checkpointSpacing", track.checkpointSpacing);
    // Failures on `top` do not return here. The lists below are still read, and if one of them is
    // faulty its error is the one returned.
    top.check(track.checkpointSpacing >= 10.0f, "checkpointSpacing", ">= 10 m", fmt::format("{}", track.checkpointSpacing));
    top.number("finish", track.finish, true);
    top.check(track.finish >= 0.0f && track.finish <= 1.0f, "finish", "within 0..1", fmt::format("{}", track.finish));
    top.number("lapLine", track.lapLine);
    // Any negative value passes, which leaves a way to have no lap line; from 0 upwards the limit
    // is 1.
    top.check(track.lapLine < 0.0f || track.lapLine <= 1.0f, "lapLine", "within 0..1 (or absent)",
              fmt::format("{}", track.lapLine));
    if (const nlohmann::json* spawn = top.child("spawn", true)) {
        if (ds::Status s = readPlacement(*spawn, file, "spawn", track.spawn); !s.ok()) return s.error();
    }
    if (ds::Status s = readPlacements(top.child("aiSlots"), file, "aiSlots", track.aiSlots); !s.ok()) return s.error();
    // The text spells the limit out, so it has to change together with `kMaxRivals`.
    top.check(track.aiSlots.size() <= TrackSettings::kMaxRivals, "aiSlots", "at most 3 slots",
              std::to_string(track.aiSlots.size()));
    if (ds::Status s = readPlacements(top.child("obstacles"), file, "obstacles", track.obstacles); !s.ok()) return s.error();
    if (ds::Status s = readPlacements(top.child("destroyTargets"), file, "destroyTargets", track.destroyTargets);
        !s.ok()) {
        return s.error();
    }
    if (ds::Status s = readPlacements(top.child("boosts"), file, "boosts", track.boosts); !s.ok()) return s.error();
    // Has to stay after the last field read from `top`: the range checks above come out only here,
    // and without it a track with a finish of 1.2 would be returned as good.
    if (ds::Status s = top.finish(); !s.ok()) return s.error();
    return track;
}

}  // namespace

// Passes a good track on unchanged and puts the message of a failed one through `lineError`, so
// that every error leaving the parser takes the same form.
ds::Result<TrackSettings> parseTrack(const nlohmann::json& json, std::string_view fileName) {
    auto track = parseTrackFields(json, fileName);
    if (!track.ok()) return JsonFields::lineError(track.error().message);
    return track;
}

}  // namespace scenes
