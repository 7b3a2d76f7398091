/*
 * Turns the parsed JSON of one map into a MapSettings, or into an error that names the file and
 * field. parseMap calls parseMapFields, which takes the top-level sections in a fixed order and
 * gives each nested object its own JsonFields, many of them through part and optionalPart. The
 * small helpers read a value and then check its range; a failure is recorded in that JsonFields
 * and reading goes on until part or finish returns it. The settings are filled in a local value,
 * so a refused map hands back no half-filled result.
 */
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

// A kind may be listed once, so a list longer than the number of kinds must hold a repeat.
constexpr std::size_t kMaxPropKinds = art::props::kKindCount;

/// [r, g, b] within 0..1, read as an opaque colour.
void colour(JsonFields& fields, std::string_view key, ds::Vec3& out, bool required = true) {
    // If the read fails, out keeps what the caller put there and the check below still runs on it.
    // That does no harm to the message, because JsonFields keeps the first error.
    fields.vector3(key, out, required);
    const ds::Vec3& c = out;
    // Both ends are allowed. [0.5, 0, 1] passes, while a colour written on a 0..255 scale, such as
    // [255, 128, 0], is refused.
    fields.check(c.x >= 0.0f && c.x <= 1.0f && c.y >= 0.0f && c.y <= 1.0f && c.z >= 0.0f && c.z <= 1.0f, key,
                 "a colour within 0..1", fmt::format("[{}, {}, {}]", c.x, c.y, c.z));
}
// Reads through the Vec3 form and adds alpha 1. After a failed read out becomes black or the
// refused colour, but the recorded error keeps the map from being returned.
void colour(JsonFields& fields, std::string_view key, ds::Color& out) {
    ds::Vec3 c{0.0f};
    colour(fields, key, c);
    out = ds::Color{c, 1.0f};
}

/// A number within low..high.
void number(JsonFields& fields, std::string_view key, float& out, float low, float high, std::string_view unit = "") {
    // The key is required and both ends of the range are allowed: with 0..256, 256 passes and
    // 256.5 is refused. The unit appears in the message and plays no part in the check.
    fields.number(key, out, true);
    fields.check(out >= low && out <= high, key, fmt::format("within {}..{}{}", low, high, unit), fmt::format("{}", out));
}
// The whole-number form of the check above, again with both ends allowed. Fractions and values
// beyond 32 bits are already refused by JsonFields::integer, so low and high are compared with a
// value that fits.
void integer(JsonFields& fields, std::string_view key, std::int32_t& out, std::int32_t low, std::int32_t high) {
    fields.integer(key, out, true);
    fields.check(out >= low && out <= high, key, fmt::format("within {}..{}", low, high), std::to_string(out));
}
/// A noise seed: any integer of 0 or more.
void seed(JsonFields& fields, std::string_view key, std::int32_t& out) {
    // 0 passes and -1 is refused; the upper limit is the 32-bit one that JsonFields::integer sets.
    fields.integer(key, out, true);
    fields.check(out >= 0, key, ">= 0", std::to_string(out));
}
/// A blend's two edges, each within 0..1, the first below the second.
void rising(JsonFields& fields, float& from, float& to) {
    // Both edges are read under the fixed keys "from" and "to" before they are compared. The
    // comparison is strict: 0.3 and 0.8 pass, 0.4 and 0.4 are refused.
    number(fields, "from", from, 0.0f, 1.0f);
    number(fields, "to", to, 0.0f, 1.0f);
    fields.check(from < to, "to", "above from", fmt::format("{} after {}", to, from));
}

/// The object at `key` read by `read`; a required one that is missing, or one with a bad or
/// unknown field, is refused with its path.
template <typename Read>
ds::Status part(JsonFields& parent, std::string_view key, bool required, Read&& read) {
    const nlohmann::json* json = parent.child(key, required);
    // A missing required key has just been recorded in the parent, so its finish returns that
    // error. A missing optional key is fine, unless the parent had failed before.
    if (json == nullptr) return parent.failed() ? parent.finish() : ds::okStatus();
    // An error the parent recorded earlier goes out before the child is opened; otherwise an error
    // inside the child would be reported in its place.
    if (parent.failed()) return parent.finish();
    // The path grows with each level: parent "ground" and key "texture" give "ground.texture", so
    // a bad seed in it is reported as "ground.texture.seed".
    JsonFields fields(*json, parent.file(), parent.where(key));
    if (fields.isObject()) {
        // The status that read returns carries errors from parts nested deeper. Bad plain fields
        // stay recorded in fields, so read may return ok and the finish below still refuses them,
        // along with unknown keys.
        if (ds::Status s = read(fields); !s.ok()) return s;
    }
    return fields.finish();
}
/// A pattern's part that a map may leave out: absent, it is not painted.
template <typename T, typename Read>
ds::Status optionalPart(JsonFields& parent, std::string_view key, std::optional<T>& out, Read&& read) {
    // Emptied first, so a value already in out does not survive when the map leaves the part out.
    out.reset();
    if (parent.child(key) == nullptr) return ds::okStatus();
    // The value must exist before part runs, because read fills it through *out. The key is known
    // to be present here, so it is passed on as not required.
    out = T{};
    return part(parent, key, false, [&](JsonFields& fields) { return read(fields, *out); });
}

// Used for the flecks of both the ground texture and the props' extra texture. It can return ok
// after a bad field, because the part that calls it finishes f afterwards.
ds::Status readFlecks(JsonFields& f, art::Flecks& flecks) {
    colour(f, "colour", flecks.colour);
    integer(f, "cells", flecks.cells, 1, 4096);
    seed(f, "seed", flecks.seed);
    number(f, "above", flecks.above, 0.0f, 1.0f);
    number(f, "opacity", flecks.opacity, 0.0f, 1.0f);
    return ds::okStatus();
}

// The plain fields come first, so an error in one of them is reported ahead of one inside ripples
// or flecks. If those two are absent, the error waits in f until the calling part finishes it.
ds::Status readGroundTexture(JsonFields& f, art::GroundTexture& t) {
    seed(f, "seed", t.seed);
    colour(f, "dark", t.dark);
    colour(f, "light", t.light);
    number(f, "mottle", t.mottle, 0.0f, 1.0f);
    number(f, "grain", t.grain, 0.0f, 1.0f);
    // Absent ripples leave the optional empty and the reading goes on; a bad one returns here,
    // before flecks is looked at.
    if (ds::Status s = optionalPart(f, "ripples", t.ripples,
                                    [](JsonFields& r, art::GroundTexture::Ripples& ripples) {
                                        number(r, "count", ripples.count, 0.0f, 256.0f);
                                        number(r, "warp", ripples.warp, 0.0f, 100.0f);
                                        number(r, "share", ripples.share, 0.0f, 1.0f);
                                        return ds::okStatus();
                                    });
        !s.ok()) {
        return s;
    }
    return optionalPart(f, "flecks", t.flecks, readFlecks);
}

// The "extra" object is required, while ribs, detail and flecks inside it may be left out. A bad
// rib count is reported as "ground.propTexture.extra.ribs.count".
ds::Status readPropTexture(JsonFields& f, art::PropTexture& t) {
    colour(f, "barkDark", t.barkDark);
    colour(f, "barkLight", t.barkLight);
    colour(f, "leaves", t.leaves);
    colour(f, "rock", t.rock);
    return part(f, "extra", true, [&t](JsonFields& e) {
        art::PropTexture::Extra& extra = t.extra;
        colour(e, "dark", extra.dark);
        colour(e, "light", extra.light);
        number(e, "mottle", extra.mottle, 0.0f, 1.0f);
        if (ds::Status s = optionalPart(e, "ribs", extra.ribs,
                                        [](JsonFields& r, art::PropTexture::Extra::Ribs& ribs) {
                                            number(r, "count", ribs.count, 0.0f, 256.0f);
                                            number(r, "share", ribs.share, 0.0f, 1.0f);
                                            return ds::okStatus();
                                        });
            !s.ok()) {
            return s;
        }
        if (ds::Status s = optionalPart(e, "detail", extra.detail,
                                        [](JsonFields& d, art::PropTexture::Extra::Detail& detail) {
                                            integer(d, "cells", detail.cells, 1, 256);
                                            integer(d, "octaves", detail.octaves, 1, 8);
                                            seed(d, "seed", detail.seed);
                                            number(d, "share", detail.share, 0.0f, 1.0f);
                                            return ds::okStatus();
                                        });
            !s.ok()) {
            return s;
        }
        return optionalPart(e, "flecks", extra.flecks, readFlecks);
    });
}

// One "road" object fills two places: the grip goes to map.road, and the looks of the road and its
// kerb go to map.surfaces.
ds::Status readRoad(JsonFields& f, MapSettings& map) {
    f.number("grip", map.road.grip, true);
    // The number helper would let 0 through, so grip has its own check with an open lower end: 0
    // is refused and 2 passes.
    f.check(map.road.grip > 0.0f && map.road.grip <= 2.0f, "grip", "within 0..2 (0 excluded)",
            fmt::format("{}", map.road.grip));
    if (ds::Status s = part(f, "texture", true,
                            [&map](JsonFields& t) {
                                art::RoadTexture& road = map.surfaces.road;
                                colour(t, "asphaltDark", road.asphaltDark);
                                colour(t, "asphaltLight", road.asphaltLight);
                                colour(t, "lines", road.lines);
                                // Without "drift" the optional is emptied. With it, the five
                                // values are all required, and "from" must lie below "to".
                                return optionalPart(t, "drift", road.drift, [](JsonFields& d, art::RoadTexture::Drift& drift) {
                                    colour(d, "colour", drift.colour);
                                    seed(d, "seed", drift.seed);
                                    rising(d, drift.from, drift.to);
                                    number(d, "opacity", drift.opacity, 0.0f, 1.0f);
                                    return ds::okStatus();
                                });
                            });
        !s.ok()) {
        return s;
    }
    return part(f, "kerb", true, [&map](JsonFields& k) {
        colour(k, "stripe", map.surfaces.kerb.stripe);
        colour(k, "between", map.surfaces.kerb.between);
        return ds::okStatus();
    });
}

// Seed and the two colours are required; bands, blocks, foot and cap may each be missing and then
// leave their optional empty.
ds::Status readWallTexture(JsonFields& f, art::WallTexture& t) {
    seed(f, "seed", t.seed);
    colour(f, "dark", t.dark);
    colour(f, "light", t.light);
    t.bands.reset();
    // Bands is a bare integer and not an object, so optionalPart does not fit. It is read into a
    // local first because integer needs a plain int32 to write to. A refused value such as 65 is
    // still stored, but its error stays in f and the map is refused.
    if (f.child("bands") != nullptr) {
        std::int32_t bands = 0;
        integer(f, "bands", bands, 1, 64);
        t.bands = bands;
    }
    if (ds::Status s = optionalPart(f, "blocks", t.blocks,
                                    [](JsonFields& b, art::WallTexture::Blocks& blocks) {
                                        integer(b, "rows", blocks.rows, 1, 64);
                                        integer(b, "perRow", blocks.perRow, 1, 64);
                                        number(b, "bedJoint", blocks.bedJoint, 0.0f, 1.0f);
                                        number(b, "headJoint", blocks.headJoint, 0.0f, 1.0f);
                                        colour(b, "mortar", blocks.mortar);
                                        return ds::okStatus();
                                    });
        !s.ok()) {
        return s;
    }
    if (ds::Status s = optionalPart(f, "foot", t.foot,
                                    [](JsonFields& g, art::WallTexture::Foot& foot) {
                                        colour(g, "colour", foot.colour);
                                        number(g, "height", foot.height, 0.0f, 1.0f);
                                        // The range above admits 0, so this second check shuts it
                                        // out. A height of -1 fails both, and the range message,
                                        // recorded first, is the one reported.
                                        g.check(foot.height > 0.0f, "height", "above 0", fmt::format("{}", foot.height));
                                        rising(g, foot.from, foot.to);
                                        return ds::okStatus();
                                    });
        !s.ok()) {
        return s;
    }
    return optionalPart(f, "cap", t.cap, [](JsonFields& c, art::WallTexture::Cap& cap) {
        colour(c, "colour", cap.colour);
        number(c, "from", cap.from, 0.0f, 1.0f);
        number(c, "opacity", cap.opacity, 0.0f, 1.0f);
        return ds::okStatus();
    });
}

// Fills map.ground and also the ground and prop textures in map.surfaces. It builds its own
// JsonFields with the path "ground" and finishes it itself, so the caller has nothing more to
// check.
ds::Status parseGround(const nlohmann::json& json, const std::string& file, MapSettings& map) {
    JsonFields fields(json, file, "ground");
    MapSettings::Ground& ground = map.ground;
    art::Hills& hills = ground.hills;
    if (fields.isObject()) {
        fields.number("hillHeight", hills.height, true);
        fields.number("hillSize", hills.size, true);
        // Tints are read as plain vectors because the colour helper would refuse parts above 1.
        // They get alpha 1 here, and their own range check follows below.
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
        // Skipped once an error is recorded, because the returns inside this block would report a
        // fault in the list ahead of the earlier one. A missing list is recorded by child and
        // skipped too.
        if (const nlohmann::json* props = fields.child("props", true); props != nullptr && !fields.failed()) {
            // The array test is needed beside the size tests: an object also has a size, so
            // {"kind": 1} would pass them.
            if (!props->is_array() || props->empty() || props->size() > kMaxPropKinds) {
                return ds::Error{fmt::format("{}: ground.props: expected a list of 1 to {} kinds, got {}", file,
                                             kMaxPropKinds, ds::jsonExcerpt(*props))};
            }
            float total = 0.0f;
            for (std::size_t i = 0; i < props->size(); ++i) {
                // The index is part of the path, so a fault in the third entry is reported under
                // "ground.props[2]".
                JsonFields entry((*props)[i], file, fmt::format("ground.props[{}]", i));
                art::props::Share share;
                if (entry.isObject()) {
                    std::string kind;
                    entry.text("kind", kind, true);
                    entry.number("share", share.share, true);
                    const std::optional<art::props::Kind> named = art::props::kindNamed(kind);
                    std::string kinds;
                    // Lists the accepted names for the message. The cast relies on the kinds being
                    // numbered from 0 up to kKindCount - 1.
                    for (int k = 0; k < art::props::kKindCount; ++k) {
                        kinds += fmt::format("{}{}", k == 0 ? "" : ", ", art::props::kindName(static_cast<art::props::Kind>(k)));
                    }
                    // When the kind or share could not be read, the entry has already failed and
                    // this check is passed over.
                    entry.check(entry.failed() || named.has_value(), "kind", fmt::format("one of {}", kinds),
                                ds::jsonExcerpt(nlohmann::json(kind)));
                    if (named) share.kind = *named;
                    // The test of named comes first because the lambda dereferences it. The search
                    // covers the entries accepted so far, so the second of two equal kinds is the
                    // one refused.
                    const bool repeated = named && std::any_of(ground.props.begin(), ground.props.end(),
                                                               [&](const art::props::Share& s) { return s.kind == *named; });
                    entry.check(!repeated, "kind", "a kind not listed before", ds::jsonExcerpt(nlohmann::json(kind)));
                    entry.check(share.share >= 0.0f && share.share <= 1.0f, "share", "within 0..1",
                                fmt::format("{}", share.share));
                }
                // Returns before the entry is added, so refused shares reach neither the total nor
                // ground.props.
                if (ds::Status s = entry.finish(); !s.ok()) return s;
                total += share.share;
                ground.props.push_back(share);
            }
            // The tolerance allows for rounding: three shares of 0.3333 sum to 0.9999 and pass,
            // three of 0.33 sum to 0.99 and are refused.
            fields.check(std::abs(total - 1.0f) <= 1e-3f, "props", "shares summing to 1", fmt::format("{}", total));
        }
        colour(fields, "planColour", ground.planColour);
        // part first returns an error already held in fields, so shares with a wrong sum are
        // reported before the texture is opened.
        if (ds::Status s = part(fields, "texture", true,
                                [&map](JsonFields& t) { return readGroundTexture(t, map.surfaces.ground); });
            !s.ok()) {
            return s;
        }
        if (ds::Status s = part(fields, "propTexture", true,
                                [&map](JsonFields& t) { return readPropTexture(t, map.surfaces.props); });
            !s.ok()) {
            return s;
        }
        if (ds::Status s = part(fields, "dust", true,
                                [&ground](JsonFields& d) {
                                    ds::Vec3 c{0.0f};
                                    colour(d, "colour", c);
                                    float opacity = 0.0f;
                                    number(d, "opacity", opacity, 0.0f, 1.0f);
                                    // Here the alpha comes from the file's opacity, unlike the
                                    // other colours, which are made opaque.
                                    ground.dust = ds::Color{c, opacity};
                                    return ds::okStatus();
                                });
            !s.ok()) {
            return s;
        }
    }
    return fields.finish();
}

// Runs through the sections in order. A fault inside a section returns at once, while a missing
// section is recorded in top and comes out at the next part or at the final finish.
ds::Result<MapSettings> parseMapFields(const nlohmann::json& json, std::string_view fileName) {
    const std::string file(fileName);
    MapSettings map;
    JsonFields top(json, file, "");
    if (!top.isObject()) return top.finish().error();
    std::int32_t version = 0;
    top.integer("schemaVersion", version, true);
    // A different version stops the reading here, before the other fields are judged by rules that
    // may not suit it. If the version itself could not be read, that error is already in top.
    if (!top.failed() && version != MapSettings::kSchemaVersion) {
        return ds::Error{fmt::format("{}: schemaVersion: expected {}, got {}", file, MapSettings::kSchemaVersion, version)};
    }
    if (const nlohmann::json* tracks = top.child("tracks", true)) {
        // The count must match exactly, because the loop below fills map.tracks by index from the
        // same number of entries.
        if (!tracks->is_array() || tracks->size() != MapSettings::kTrackCount) {
            return ds::Error{fmt::format("{}: tracks: expected a list of {} tracks, got {}", file,
                                         MapSettings::kTrackCount, ds::jsonExcerpt(*tracks))};
        }
        for (std::size_t i = 0; i < MapSettings::kTrackCount; ++i) {
            JsonFields slot((*tracks)[i], file, fmt::format("tracks[{}]", i));
            MapSettings::TrackSlot& made = map.tracks[i];
            if (slot.isObject()) {
                slot.text("track", made.track, true);
                // Not required: without the key the slot keeps the value it was created with, and
                // the check below applies to that as well.
                slot.integer("rivals", made.rivals);
                // The name becomes a file name under tracks/: a plain name, never a path.
                const bool plain = !made.track.empty() && made.track.size() <= 64 &&
                                   std::all_of(made.track.begin(), made.track.end(), [](char c) {
                                       // The ranges are spelled out, so the result does not depend
                                       // on the locale.
                                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                              c == '_' || c == '-';
                                   });
                // "dune_2" passes; "../dune" is refused for its dots and slash, and an empty name
                // or one over 64 characters is refused too.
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
            // The numbers in the key names skip 4, while the arrays are filled without a gap: i =
            // 3 reads "coinsLevel_5_Reward" into coins[3].
            static constexpr std::array<int, 5> kPairs = {1, 2, 3, 5, 6};
            for (std::size_t i = 0; i < kPairs.size(); ++i) {
                fields.integer(fmt::format("coinsLevel_{}_Reward", kPairs[i]), o.coins[i], true);
                fields.integer(fmt::format("CreditsLevel_{}_Reward", kPairs[i]), o.credits[i], true);
            }
            // One check covers the three times and is reported under the first key. 60, 75, 90
            // passes; 60, 60, 90 is refused because the times must strictly rise.
            fields.check(o.CPU_bestTime > 0.0f && o.CPU_bestTime < o.CPU_bestTime2 && o.CPU_bestTime2 < o.CPU_bestTime3,
                         "CPU_bestTime", "> 0 and rising through CPU_bestTime2 and CPU_bestTime3",
                         fmt::format("{}, {}, {}", o.CPU_bestTime, o.CPU_bestTime2, o.CPU_bestTime3));
            fields.check(o.timeTrialTime > 0.0f, "timeTrialTime", "> 0 s", fmt::format("{}", o.timeTrialTime));
            fields.check(o.targetObstacles >= 0, "targetObstacles", ">= 0", std::to_string(o.targetObstacles));
            fields.check(o.targetDestroy >= 0, "targetDestroy", ">= 0", std::to_string(o.targetDestroy));
        }
        if (ds::Status s = fields.finish(); !s.ok()) return s.error();
    }
    if (const nlohmann::json* gauge = top.child("speedometer", true)) {
        JsonFields fields(*gauge, file, "speedometer");
        if (fields.isObject()) {
            fields.number("topSpeed", map.speedometerTopSpeed, true);
            fields.number("maintainSpeed", map.maintainSpeed, true);
            fields.check(map.speedometerTopSpeed > 0.0f, "topSpeed", "> 0 km/h", fmt::format("{}", map.speedometerTopSpeed));
            fields.check(map.maintainSpeed > 0.0f, "maintainSpeed", "> 0 km/h", fmt::format("{}", map.maintainSpeed));
        }
        if (ds::Status s = fields.finish(); !s.ok()) return s.error();
    }
    // part returns top's own error first, so a missing tracks, objectives or speedometer section
    // is reported here at the latest.
    if (ds::Status s = part(top, "menu", true, [&map](JsonFields& menu) {
            colour(menu, "card", map.menuCard);
            return ds::okStatus();
        });
        !s.ok()) {
        return s.error();
    }
    if (const nlohmann::json* look = top.child("look", true)) {
        JsonFields fields(*look, file, "look");
        MapSettings::Look& l = map.look;
        if (fields.isObject()) {
            colour(fields, "sky", l.sky);
            colour(fields, "fog", l.fog);
            // The unit goes into the message, which then reads "within 0..0.1 per metre".
            number(fields, "fogDensity", l.fogDensity, 0.0f, 0.1f, " per metre");
            colour(fields, "sun", l.sun);
            number(fields, "sunIntensity", l.sunIntensity, 0.0f, 8.0f);
            number(fields, "ambient", l.ambient, 0.0f, 8.0f);
        }
        if (ds::Status s = fields.finish(); !s.ok()) return s.error();
    }
    if (const nlohmann::json* ground = top.child("ground", true)) {
        // parseGround has already finished its own fields, so its status is final and is passed on
        // as it is.
        if (ds::Status s = parseGround(*ground, file, map); !s.ok()) return s.error();
    }
    if (ds::Status s = part(top, "road", true, [&map](JsonFields& road) { return readRoad(road, map); }); !s.ok()) {
        return s.error();
    }
    // The outer object is there to hold "texture": another key beside it is refused as unknown
    // when the outer part finishes.
    if (ds::Status s = part(top, "walls", true,
                            [&map](JsonFields& walls) {
                                return part(walls, "texture", true,
                                            [&map](JsonFields& t) { return readWallTexture(t, map.surfaces.walls); });
                            });
        !s.ok()) {
        return s.error();
    }
    // Must come after the last section has been asked for, or a valid section would be refused as
    // an unknown key.
    if (ds::Status s = top.finish(); !s.ok()) return s.error();
    return map;
}

}  // namespace

ds::Result<MapSettings> parseMap(const nlohmann::json& json, std::string_view fileName) {
    auto map = parseMapFields(json, fileName);
    // Some errors above are built directly as ds::Error, without the length bound JsonFields
    // applies, so the message is brought to one bounded line here.
    if (!map.ok()) return JsonFields::lineError(map.error().message);
    return map;
}

}  // namespace scenes
