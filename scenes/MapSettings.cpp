#include "scenes/MapSettings.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/JsonExcerpt.h"
#include "scenes/JsonFields.h"

namespace scenes {

namespace {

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
