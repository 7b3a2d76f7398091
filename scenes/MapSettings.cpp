#include "scenes/MapSettings.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/JsonExcerpt.h"
#include "scenes/JsonFields.h"

namespace scenes {

namespace {

constexpr std::size_t kMaxPropKinds = art::props::kKindCount;

ds::Status parseGround(const nlohmann::json& json, const std::string& file, MapSettings::Ground& ground) {
    JsonFields fields(json, file, "ground");
    art::Hills& hills = ground.hills;
    if (fields.isObject()) {
        fields.number("hillHeight", hills.height, true);
        fields.number("hillSize", hills.size, true);
        ds::Vec3 hollow{1.0f}, top{1.0f};
        fields.vector3("hollowTint", hollow, true);
        fields.vector3("hilltopTint", top, true);
        hills.hollowTint = ds::Color{hollow, 1.0f};
        hills.hilltopTint = ds::Color{top, 1.0f};
        fields.check(hills.height >= 0.0f && hills.height <= 200.0f, "hillHeight", "within 0..200 m",
                     fmt::format("{}", hills.height));
        fields.check(hills.size >= 10.0f && hills.size <= 2000.0f, "hillSize", "within 10..2000 m",
                     fmt::format("{}", hills.size));
        // A tint multiplies the ground texture: up to twice as light.
        const auto tint = [&fields](std::string_view key, const ds::Vec3& c) {
            fields.check(c.x >= 0.0f && c.x <= 2.0f && c.y >= 0.0f && c.y <= 2.0f && c.z >= 0.0f && c.z <= 2.0f, key,
                         "a tint within 0..2", fmt::format("[{}, {}, {}]", c.x, c.y, c.z));
        };
        tint("hollowTint", hollow);
        tint("hilltopTint", top);
        if (const nlohmann::json* props = fields.child("props", true); props != nullptr && !fields.failed()) {
            if (!props->is_array() || props->empty() || props->size() > kMaxPropKinds) {
                return ds::Error{fmt::format("{}: ground.props: expected a list of 1 to {} kinds, got {}", file,
                                             kMaxPropKinds, ds::jsonExcerpt(*props))};
            }
            float total = 0.0f;
            for (std::size_t i = 0; i < props->size(); ++i) {
                JsonFields entry((*props)[i], file, fmt::format("ground.props[{}]", i));
                art::props::Share share;
                if (entry.isObject()) {
                    std::string kind;
                    entry.text("kind", kind, true);
                    entry.number("share", share.share, true);
                    const std::optional<art::props::Kind> named = art::props::kindNamed(kind);
                    std::string kinds;
                    for (int k = 0; k < art::props::kKindCount; ++k) {
                        kinds += fmt::format("{}{}", k == 0 ? "" : ", ", art::props::kindName(static_cast<art::props::Kind>(k)));
                    }
                    entry.check(entry.failed() || named.has_value(), "kind", fmt::format("one of {}", kinds),
                                ds::jsonExcerpt(nlohmann::json(kind)));
                    if (named) share.kind = *named;
                    const bool repeated = named && std::any_of(ground.props.begin(), ground.props.end(),
                                                               [&](const art::props::Share& s) { return s.kind == *named; });
                    entry.check(!repeated, "kind", "a kind not listed before", ds::jsonExcerpt(nlohmann::json(kind)));
                    entry.check(share.share >= 0.0f && share.share <= 1.0f, "share", "within 0..1",
                                fmt::format("{}", share.share));
                }
                if (ds::Status s = entry.finish(); !s.ok()) return s;
                total += share.share;
                ground.props.push_back(share);
            }
            fields.check(std::abs(total - 1.0f) <= 1e-3f, "props", "shares summing to 1", fmt::format("{}", total));
        }
    }
    return fields.finish();
}

ds::Result<MapSettings> parseMapFields(const nlohmann::json& json, std::string_view fileName) {
    const std::string file(fileName);
    MapSettings map;
    JsonFields top(json, file, "");
    if (!top.isObject()) return top.finish().error();
    std::int32_t version = 0;
    top.integer("schemaVersion", version, true);
    if (!top.failed() && version != MapSettings::kSchemaVersion) {
        return ds::Error{fmt::format("{}: schemaVersion: expected {}, got {}", file, MapSettings::kSchemaVersion, version)};
    }
    if (const nlohmann::json* tracks = top.child("tracks", true)) {
        if (!tracks->is_array() || tracks->size() != MapSettings::kTrackCount) {
            return ds::Error{fmt::format("{}: tracks: expected a list of {} tracks, got {}", file,
                                         MapSettings::kTrackCount, ds::jsonExcerpt(*tracks))};
        }
        for (std::size_t i = 0; i < MapSettings::kTrackCount; ++i) {
            JsonFields slot((*tracks)[i], file, fmt::format("tracks[{}]", i));
            MapSettings::TrackSlot& made = map.tracks[i];
            if (slot.isObject()) {
                slot.text("track", made.track, true);
                slot.integer("rivals", made.rivals);
                // The name becomes a file name under tracks/: a plain name, never a path.
                const bool plain = !made.track.empty() && made.track.size() <= 64 &&
                                   std::all_of(made.track.begin(), made.track.end(), [](char c) {
                                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                              c == '_' || c == '-';
                                   });
                slot.check(plain, "track", "a track name of letters, digits, '_' and '-'",
                           ds::jsonExcerpt(nlohmann::json(made.track)));
                slot.check(made.rivals >= 0 && made.rivals <= 3, "rivals", "within 0..3", std::to_string(made.rivals));
            }
            if (ds::Status s = slot.finish(); !s.ok()) return s.error();
        }
    }
    if (const nlohmann::json* objectives = top.child("objectives", true)) {
        JsonFields fields(*objectives, file, "objectives");
        MapSettings::Objectives& o = map.objectives;
        if (fields.isObject()) {
            fields.number("CPU_bestTime", o.CPU_bestTime, true);
            fields.number("CPU_bestTime2", o.CPU_bestTime2, true);
            fields.number("CPU_bestTime3", o.CPU_bestTime3, true);
            fields.number("timeTrialTime", o.timeTrialTime, true);
            fields.integer("targetObstacles", o.targetObstacles, true);
            fields.integer("targetDestroy", o.targetDestroy, true);
            fields.number("topSpeedValue", o.topSpeedValue, true);
            fields.boolean("isAI_Timer", o.isAI_Timer);
            static constexpr std::array<int, 5> kPairs = {1, 2, 3, 5, 6};
            for (std::size_t i = 0; i < kPairs.size(); ++i) {
                fields.integer(fmt::format("coinsLevel_{}_Reward", kPairs[i]), o.coins[i], true);
                fields.integer(fmt::format("CreditsLevel_{}_Reward", kPairs[i]), o.credits[i], true);
            }
            fields.check(o.CPU_bestTime > 0.0f && o.CPU_bestTime < o.CPU_bestTime2 && o.CPU_bestTime2 < o.CPU_bestTime3,
                         "CPU_bestTime", "> 0 and rising through CPU_bestTime2 and CPU_bestTime3",
                         fmt::format("{}, {}, {}", o.CPU_bestTime, o.CPU_bestTime2, o.CPU_bestTime3));
            fields.check(o.timeTrialTime > 0.0f, "timeTrialTime", "> 0 s", fmt::format("{}", o.timeTrialTime));
            fields.check(o.targetObstacles >= 0, "targetObstacles", ">= 0", std::to_string(o.targetObstacles));
            fields.check(o.targetDestroy >= 0, "targetDestroy", ">= 0", std::to_string(o.targetDestroy));
        }
        if (ds::Status s = fields.finish(); !s.ok()) return s.error();
    }
    if (const nlohmann::json* gauge = top.child("speedometer")) {
        JsonFields fields(*gauge, file, "speedometer");
        if (fields.isObject()) {
            fields.number("topSpeed", map.speedometerTopSpeed);
            fields.number("maintainSpeed", map.maintainSpeed);
            fields.check(map.speedometerTopSpeed > 0.0f, "topSpeed", "> 0 km/h", fmt::format("{}", map.speedometerTopSpeed));
        }
        if (ds::Status s = fields.finish(); !s.ok()) return s.error();
    }
    if (const nlohmann::json* look = top.child("look")) {
        JsonFields fields(*look, file, "look");
        MapSettings::Look& l = map.look;
        if (fields.isObject()) {
            fields.vector3("sky", l.sky);
            fields.vector3("fog", l.fog);
            fields.number("fogDensity", l.fogDensity);
            fields.vector3("sun", l.sun);
            fields.number("sunIntensity", l.sunIntensity);
            fields.number("ambient", l.ambient);
            const auto colour = [&fields](std::string_view key, const ds::Vec3& c) {
                fields.check(c.x >= 0.0f && c.x <= 1.0f && c.y >= 0.0f && c.y <= 1.0f && c.z >= 0.0f && c.z <= 1.0f, key,
                             "a colour within 0..1", fmt::format("[{}, {}, {}]", c.x, c.y, c.z));
            };
            colour("sky", l.sky);
            colour("fog", l.fog);
            colour("sun", l.sun);
            fields.check(l.fogDensity >= 0.0f && l.fogDensity <= 0.1f, "fogDensity", "within 0..0.1 per metre",
                         fmt::format("{}", l.fogDensity));
            fields.check(l.sunIntensity >= 0.0f && l.sunIntensity <= 8.0f, "sunIntensity", "within 0..8",
                         fmt::format("{}", l.sunIntensity));
            fields.check(l.ambient >= 0.0f && l.ambient <= 8.0f, "ambient", "within 0..8", fmt::format("{}", l.ambient));
        }
        if (ds::Status s = fields.finish(); !s.ok()) return s.error();
    }
    if (const nlohmann::json* ground = top.child("ground", true)) {
        if (ds::Status s = parseGround(*ground, file, map.ground); !s.ok()) return s.error();
    }
    if (const nlohmann::json* road = top.child("road", true)) {
        JsonFields fields(*road, file, "road");
        if (fields.isObject()) {
            fields.number("grip", map.road.grip, true);
            fields.check(map.road.grip > 0.0f && map.road.grip <= 2.0f, "grip", "within 0..2 (0 excluded)",
                         fmt::format("{}", map.road.grip));
        }
        if (ds::Status s = fields.finish(); !s.ok()) return s.error();
    }
    if (ds::Status s = top.finish(); !s.ok()) return s.error();
    return map;
}

}  // namespace

ds::Result<MapSettings> parseMap(const nlohmann::json& json, std::string_view fileName) {
    auto map = parseMapFields(json, fileName);
    if (!map.ok()) return JsonFields::lineError(map.error().message);
    return map;
}

}  // namespace scenes
