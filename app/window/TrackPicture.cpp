/*
 * Draws one course from above into an RGBA buffer on the CPU, without a window. drawTrackPicture
 * builds the track in an engine of its own, measures the road's outline in metres and derives one
 * scale and offset that map world x and z to pixels between a header and a footer. Raster then
 * paints back to front: walls, road, racing line, markers, and last the panels with their words,
 * so the order of the calls decides what covers what. The outline of the drawn road is returned
 * with the pixels.
 */
#include "app/window/TrackPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "frontend/TrackSelectionController.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/gl/FontAtlas.h"
#include "platform/render/gl/GameWindow.h"
#include "race/Track_Controller.h"
#include "scenes/RaceContent.h"
#include "scenes/TrackBuilder.h"
#include "scenes/TrackInfo.h"
#include "scenes/TrackPath.h"
#include "scenes/TrackSettings.h"
#include "track/CarFinishLine.h"

namespace app {

namespace {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// Taken from the public constant, so code that looks for the road in the picture compares with the
// colour painted here.
constexpr Rgb kRoad{TrackPicture::kRoad[0], TrackPicture::kRoad[1], TrackPicture::kRoad[2]};
constexpr Rgb kWall{214, 214, 206};
constexpr Rgb kText{24, 24, 28};
constexpr Rgb kPanel{250, 250, 246};
constexpr Rgb kCheckpoint{246, 246, 240};
constexpr Rgb kStart{40, 200, 80};
constexpr Rgb kGrid{255, 160, 40};
constexpr Rgb kLap{40, 120, 255};
constexpr Rgb kObstacle{230, 40, 40};
constexpr Rgb kTarget{200, 40, 220};
constexpr Rgb kBoost{0, 210, 240};
// Indexed by map, so it is read only after the map has been checked to be 0..2.
constexpr std::array<const char*, 3> kMapTitles = {"Forest", "Desert", "Snow"};

/// An RGBA picture with y down, painted back to front.
class Raster {
public:
    // The buffer starts as 255 throughout and only the three colour bytes are overwritten, which
    // leaves alpha opaque; blend keeps it so. The product width * height is formed in int, and the
    // 4096 limit on the size keeps it far below overflow.
    Raster(int width, int height, Rgb background)
        : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width * height) * 4, 255) {
        for (std::size_t i = 0; i < m_pixels.size(); i += 4) {
            m_pixels[i] = background.r;
            m_pixels[i + 1] = background.g;
            m_pixels[i + 2] = background.b;
        }
    }

    // Mixes a colour over what is there: 200 over 100 at alpha 0.25 gives 125. Pixels outside the
    // picture are dropped, so shapes may hang over its edge without clipping themselves, and an
    // alpha above 1 counts as 1.
    void blend(int x, int y, Rgb c, float alpha) {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height || alpha <= 0.0f) return;
        std::uint8_t* p = &m_pixels[static_cast<std::size_t>(y * m_width + x) * 4];
        const float a = std::min(alpha, 1.0f);
        const auto mix = [a](std::uint8_t under, std::uint8_t over) {
            return static_cast<std::uint8_t>(std::lround(static_cast<float>(under) * (1.0f - a) + static_cast<float>(over) * a));
        };
        p[0] = mix(p[0], c.r);
        p[1] = mix(p[1], c.g);
        p[2] = mix(p[2], c.b);
    }

    /// Every pixel whose centre lies inside the triangle (either winding).
    void triangle(ds::Vec2 a, ds::Vec2 b, ds::Vec2 c, Rgb colour, float alpha = 1.0f) {
        const float area = cross(b - a, c - a);
        // Without area the three edge tests would all be zero for points on the triangle's line
        // and would let them through.
        if (std::abs(area) < 1e-6f) return;
        // The bounding box is cut to the picture, so a huge triangle costs no more than the
        // picture's own pixels.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(m_width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(m_height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        // Turns the edge tests positive on the inside for both windings, so callers need not order
        // their corners.
        const float sign = area > 0.0f ? 1.0f : -1.0f;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const ds::Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                // A centre exactly on an edge counts as inside, so two triangles that share an
                // edge leave no gap between them.
                if (sign * cross(b - a, p - a) >= 0.0f && sign * cross(c - b, p - b) >= 0.0f &&
                    sign * cross(a - c, p - c) >= 0.0f) {
                    blend(x, y, colour, alpha);
                }
            }
        }
    }

    // Split along the diagonal from a to c, so the corners must be given in order round the shape
    // and the shape must be convex.
    void quad(ds::Vec2 a, ds::Vec2 b, ds::Vec2 c, ds::Vec2 d, Rgb colour, float alpha = 1.0f) {
        triangle(a, b, c, colour, alpha);
        triangle(a, c, d, colour, alpha);
    }

    // A rectangle centred on the segment with flat ends. From (0,0) to (10,0) with width 4, side
    // is (0,10) * 0.2 = (0,2), so it reaches 2 pixels to each side. Segments too short to have a
    // direction draw nothing, which also avoids dividing by zero.
    void line(ds::Vec2 a, ds::Vec2 b, float width, Rgb colour, float alpha = 1.0f) {
        const ds::Vec2 along = b - a;
        const float length = glm::length(along);
        if (length < 1e-4f) return;
        const ds::Vec2 side = ds::Vec2{-along.y, along.x} * (0.5f * width / length);
        quad(a - side, b - side, b + side, a + side, colour, alpha);
    }

    // The rim is softened over one pixel: with radius 4, a centre at distance 3.5 is fully
    // covered, at 4 half and at 4.5 not at all.
    void disc(ds::Vec2 centre, float radius, Rgb colour) {
        const int x0 = static_cast<int>(std::floor(centre.x - radius)), x1 = static_cast<int>(std::ceil(centre.x + radius));
        const int y0 = static_cast<int>(std::floor(centre.y - radius)), y1 = static_cast<int>(std::ceil(centre.y + radius));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float d = glm::distance(ds::Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, centre);
                blend(x, y, colour, std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
            }
        }
    }

    void box(float x0, float y0, float x1, float y1, Rgb colour, float alpha = 1.0f) {
        quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, colour, alpha);
    }

    /// One line of text with its top-left corner at `topLeft`; returns its width in pixels.
    float text(const ds::FontAtlas& font, std::string_view utf8, ds::Vec2 topLeft, float pixelSize, Rgb colour) {
        // The atlas lays text out y up from a baseline: flip it into this picture's rows.
        std::vector<ds::GlyphQuad> quads;
        // Still in rows counted downwards; the next lines turn it into the atlas's upward y by
        // subtracting it from the picture height.
        const float baseline = topLeft.y + font.ascent(pixelSize);
        const float up = static_cast<float>(m_height);
        const float width = font.appendLine(utf8, {topLeft.x, up - baseline}, pixelSize, quads);
        for (const ds::GlyphQuad& q : quads) {
            // Back to rows: in a picture 1024 high, a glyph whose upper edge is at y 1000 starts
            // at row 24.
            const float top = up - q.max.y, bottom = up - q.min.y;
            // A quad with no area covers no pixel, and its texture step would divide by zero.
            if (!(q.max.x > q.min.x) || !(bottom > top)) continue;
            const int x0 = static_cast<int>(std::floor(q.min.x)), x1 = static_cast<int>(std::ceil(q.max.x));
            const int y0 = static_cast<int>(std::floor(top)), y1 = static_cast<int>(std::ceil(bottom));
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    // The pixel centre's share of the way across the quad, carried over to the
                    // glyph's rectangle in the atlas. uvMin.y goes with the top row, so v grows
                    // downwards like the rows do.
                    const float u = q.uvMin.x + (static_cast<float>(x) + 0.5f - q.min.x) / (q.max.x - q.min.x) * (q.uvMax.x - q.uvMin.x);
                    const float v = q.uvMin.y + (static_cast<float>(y) + 0.5f - top) / (bottom - top) * (q.uvMax.y - q.uvMin.y);
                    // The pixel range is rounded outwards, so a centre can lie just outside the
                    // quad; clamping keeps the lookup inside the atlas. The nearest texel is used,
                    // without filtering.
                    const int tx = std::clamp(static_cast<int>(u * static_cast<float>(font.width())), 0, font.width() - 1);
                    const int ty = std::clamp(static_cast<int>(v * static_cast<float>(font.height())), 0, font.height() - 1);
                    // The atlas holds one coverage byte a texel, which serves as the alpha of the
                    // text colour.
                    const std::uint8_t coverage = font.pixels()[static_cast<std::size_t>(ty * font.width() + tx)];
                    blend(x, y, colour, static_cast<float>(coverage) / 255.0f);
                }
            }
        }
        return width;
    }

    // Moves the buffer out, so nothing may be painted afterwards.
    std::vector<std::uint8_t> take() { return std::move(m_pixels); }

private:
    // Twice the signed area of the triangle the two vectors span; its sign tells on which side of
    // a the vector b lies.
    static float cross(ds::Vec2 a, ds::Vec2 b) { return a.x * b.y - a.y * b.x; }

    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
};

const ds::FontAtlas& pictureFont() {
    // Loaded on the first call and kept, so later pictures in the same process reuse it.
    static const ds::FontAtlas font = ds::FontAtlas::load(ds::kInterfaceFontPath);
    return font;
}

/// Slow (red) through yellow to fast (green).
Rgb speedColour(float speed, float fastest) {
    // With no positive top speed everything counts as fastest, which avoids dividing by zero.
    const float t = std::clamp(fastest > 0.0f ? speed / fastest : 1.0f, 0.0f, 1.0f);
    // Red stays full up to the middle while green rises, then red falls. t = 0 gives (240,40,40),
    // 0.5 gives (240,220,40) and 1 gives (40,220,40).
    const float r = t < 0.5f ? 1.0f : 2.0f * (1.0f - t);
    const float g = t < 0.5f ? 2.0f * t : 1.0f;
    return {static_cast<std::uint8_t>(40.0f + 200.0f * r), static_cast<std::uint8_t>(40.0f + 180.0f * g), 40};
}

std::string kilometres(float metres) { return fmt::format("{:.2f} km", metres / 1000.0f); }

}  // namespace

// The ranges are checked before anything is looked up, since map and level go straight into array
// indices below.
ds::Result<TrackPicture> drawTrackPicture(const scenes::RaceContent& content, int map, int level, int size) {
    if (map < 0 || map > 2) return ds::Error{fmt::format("map {} is not one of 0..2", map)};
    if (level < 0 || level > 5) return ds::Error{fmt::format("track {} is not one of 0..5", level)};
    if (size < 256 || size > 4096) return ds::Error{fmt::format("a picture of {} pixels is not within 256..4096", size)};
    const scenes::MapSettings::TrackSlot& slot = content.map(map).tracks[static_cast<std::size_t>(level)];
    const scenes::TrackSettings& track = content.track(slot.track);
    const scenes::TrackPath path = scenes::TrackPath::make(track);

    // The track as a race builds it: the checkpoints, lines and pick-ups are where the game puts them.
    ds::Engine engine;
    scenes::TrackBuilder::Built built;
    {
        // The batch ends with this block, before the built objects are read. They belong to the
        // local engine, so the references taken from them hold only inside this function.
        ds::Engine::ConstructionBatch batch(engine);
        scenes::TrackBuilder::Slot where;
        where.mapIndex = map;
        where.levelIndex = level;
        built = scenes::TrackBuilder::build(engine.activeScene(), engine.createObject("Tracks"), track, where);
    }
    ds::SceneObject& root = built.controller->object();
    const scenes::TrackInfo& info = *root.getComponent<scenes::TrackInfo>();

    // The road's edges, mitred as the road is laid.
    const auto& points = path.points();
    const std::size_t n = points.size();
    // Edge points in metres seen from above: the y of these Vec2 is the world's z, as it is in low
    // and high.
    std::vector<ds::Vec2> left(n), right(n);
    // Start at the far ends of the range, so the first point replaces them.
    ds::Vec2 low{std::numeric_limits<float>::max()}, high{std::numeric_limits<float>::lowest()};
    float lowest = std::numeric_limits<float>::max(), highest = std::numeric_limits<float>::lowest();
    for (std::size_t i = 0; i < n; ++i) {
        // A closed path wraps, so point 0 of 100 takes its direction from points 99 and 1. At the
        // ends of an open path the point stands in for its missing neighbour.
        const ds::Vec3 prev = points[path.closed() ? (i + n - 1) % n : (i == 0 ? 0 : i - 1)];
        const ds::Vec3 next = points[path.closed() ? (i + 1) % n : std::min(i + 1, n - 1)];
        // Taken from neighbour to neighbour, so both edges turn halfway between the segments that
        // meet here. Heading along +z the tangent is (0,1) and the side vector points to +x; a
        // road 8 m wide gets edges 4 m from the centre.
        const ds::Vec2 tangent = glm::normalize(ds::Vec2{next.x - prev.x, next.z - prev.z});
        // Right of the way along, as the game's frames have it (x right, z up, seen from above).
        const ds::Vec2 side = ds::Vec2{tangent.y, -tangent.x} * (0.5f * path.widths()[i]);
        const ds::Vec2 centre{points[i].x, points[i].z};
        left[i] = centre - side;
        right[i] = centre + side;
        // Bounds follow the edges, not the centre line, so the full width of the road fits in the
        // picture.
        low = glm::min(low, glm::min(left[i], right[i]));
        high = glm::max(high, glm::max(left[i], right[i]));
        lowest = std::min(lowest, points[i].y);
        highest = std::max(highest, points[i].y);
    }

    const float unit = static_cast<float>(size) / 1024.0f;  // the layout is drawn for 1024 pixels
    const float header = 118.0f * unit, footer = 64.0f * unit, margin = 28.0f * unit;
    const float areaWidth = static_cast<float>(size) - 2.0f * margin;
    // At 1024 pixels this leaves 968 across and 786 down.
    const float areaHeight = static_cast<float>(size) - header - footer - 2.0f * margin;
    // At least 1 m each way, so the scale is not divided by zero.
    const ds::Vec2 span = glm::max(high - low, ds::Vec2{1.0f});
    // The tighter direction decides, which keeps the proportions. A course of 1936 m by 786 m gets
    // min(0.5, 1.0) = 0.5.
    const float scale = std::min(areaWidth / span.x, areaHeight / span.y);  // pixels a metre
    // Centres the course in the space left over. In that example it is 393 pixels high, so it
    // starts 196.5 pixels below the top of the area, at y 342.5.
    const ds::Vec2 offset{margin + 0.5f * (areaWidth - span.x * scale), header + margin + 0.5f * (areaHeight - span.y * scale)};
    // z is measured down from its highest value, because rows grow downwards while larger z is to
    // be further up.
    const auto pixel = [&](float x, float z) {
        return ds::Vec2{offset.x + (x - low.x) * scale, offset.y + (high.y - z) * scale};
    };
    const auto at = [&](const ds::Vec3& p) { return pixel(p.x, p.z); };
    // The road as drawn: on a long course a few metres are less than a pixel, so it keeps a least
    // width that shows its colour between the walls and the racing line.
    constexpr float kLeastHalfWidth = 3.5f;  // pixels
    std::vector<ds::Vec2> drawnLeft(n), drawnRight(n);
    ds::Vec2 drawnLow{std::numeric_limits<float>::max()}, drawnHigh{std::numeric_limits<float>::lowest()};
    for (std::size_t i = 0; i < n; ++i) {
        const ds::Vec2 centre = pixel(points[i].x, points[i].z);
        const ds::Vec2 toRight = pixel(right[i].x, right[i].y) - centre;
        const float half = glm::length(toRight);
        // Stretches the side vector but does not shorten it: a half width of 2 pixels is
        // multiplied by 1.75 to reach 3.5. A zero vector has no direction, so both edges then fall
        // on the centre.
        const ds::Vec2 side = half > 1e-6f ? toRight * (std::max(half, kLeastHalfWidth) / half) : ds::Vec2{0.0f};
        drawnLeft[i] = centre - side;
        drawnRight[i] = centre + side;
        drawnLow = glm::min(drawnLow, glm::min(drawnLeft[i], drawnRight[i]));
        drawnHigh = glm::max(drawnHigh, glm::max(drawnLeft[i], drawnRight[i]));
    }

    const ds::Vec3 plan = content.map(map).ground.planColour;
    const auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    Raster raster(size, size, Rgb{byte(plan.x), byte(plan.y), byte(plan.z)});
    // An open course has no segment from its last point back to the first.
    const std::size_t segments = path.closed() ? n : n - 1;
    // Walls first, a little wider than the road, so their line is what shows round its edge.
    const float wall = std::max(1.0f, 1.2f * unit);
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t j = (i + 1) % n;
        // Centred on the road's edge, so the inner half is covered by the road afterwards and
        // about one wall thickness stays visible.
        raster.line(drawnLeft[i], drawnLeft[j], 2.0f * wall, kWall);
        raster.line(drawnRight[i], drawnRight[j], 2.0f * wall, kWall);
    }
    // A loop of its own: all walls must be down first, or the wall of one segment would cut into
    // the road already painted beside it.
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t j = (i + 1) % n;
        raster.quad(drawnLeft[i], drawnRight[i], drawnRight[j], drawnLeft[j], kRoad);
    }

    // The racing line, coloured by the speed it plans.
    const auto line = info.racingLine.points();
    float fastest = 0.0f;
    for (const auto& p : line) fastest = std::max(fastest, p.targetSpeed);
    // Five points give four segments, or five when closed, the last one wrapping to the first
    // point. Adding on both sides instead of subtracting keeps an empty line from wrapping round
    // the unsigned size.
    for (std::size_t i = 0; i + 1 < line.size() + (info.racingLine.closed() ? 1 : 0); ++i) {
        const auto& a = line[i];
        const auto& b = line[(i + 1) % line.size()];
        raster.line(at(a.position), at(b.position), std::max(1.5f, 2.0f * unit), speedColour(a.targetSpeed, fastest));
    }

    // Something across the road at a built object: the object's own frame gives the way across.
    // On a long course the road is a few pixels wide: lines across it keep a size that shows.
    const auto across = [&](const ds::SceneObject& object, float share, float thickness, Rgb colour, float least = 0.0f) {
        const ds::Vec3 p = object.transform().position();
        const ds::Vec3 r = object.transform().right();
        // share is a part of the full road width: 0.7 on a 10 m road reaches 3.5 m to each side.
        // least is in pixels and is turned into metres first, so 12 pixels at a scale of 0.5
        // become 24 m.
        const float half = std::max(0.5f * share * path.atDistance(info.racingLine.nearest(p).distance).width, least / scale);
        raster.line(at(p - r * half), at(p + r * half), thickness, colour);
    };
    if (ds::SceneObject* checkpoints = root.find("Checkpoints")) {
        for (std::size_t i = 0; i < checkpoints->childCount(); ++i) {
            across(checkpoints->child(i), 0.7f, std::max(1.0f, 1.5f * unit), kCheckpoint);
        }
    }
    // A track can be built without a lap line; then there is none to draw.
    if (built.lapLine != nullptr) across(*built.lapLine, 1.6f, 6.0f * unit, kLap, 12.0f * unit);
    {
        // The finish: a chequered bar.
        const ds::SceneObject& finish = built.finishLine->object();
        const ds::Vec3 p = finish.transform().position();
        const ds::Vec3 r = finish.transform().right();
        // The same reach as the lap line, 1.6 road widths in all, but with a least half length of
        // 14 layout pixels.
        const float half = std::max(0.8f * path.atDistance(info.finishDistance).width, 14.0f * unit / scale);
        const int squares = 6;
        for (int k = 0; k < squares; ++k) {
            // Six equal pieces from -half to +half: with half 12, the first runs from -12 to -8
            // and the last ends at 12.
            const float a = -half + 2.0f * half * static_cast<float>(k) / squares;
            const float b = -half + 2.0f * half * static_cast<float>(k + 1) / squares;
            raster.line(at(p + r * a), at(p + r * b), 8.0f * unit, k % 2 == 0 ? Rgb{20, 20, 20} : Rgb{250, 250, 250});
        }
    }
    // Slots give a place along the path and an offset to the right of it, so the position comes
    // from the path's frame there.
    for (const scenes::TrackPlacement& place : track.aiSlots) {
        const scenes::TrackPath::Frame f = path.at(place.at);
        raster.disc(at(f.position + f.right * place.offset), 4.0f * unit, kGrid);
    }
    {
        // The player's start: an arrow along the road.
        const ds::Transform& spawn = root.find("SpawnPoint")->transform();
        const ds::Vec2 tip = at(spawn.position() + spawn.forward() * 2.0f);
        // Measured between mapped points, because the mapping turns z over and the arrow is laid
        // out in pixels. A forward that does not show from above falls back to pointing up the
        // picture.
        ds::Vec2 along = at(spawn.position() + spawn.forward()) - at(spawn.position());
        along = glm::length(along) > 1e-6f ? glm::normalize(along) : ds::Vec2{0.0f, -1.0f};
        const ds::Vec2 side{-along.y, along.x};
        const float s = 14.0f * unit;
        // Sized in pixels, whatever the scale: at 1024 it reaches 14 ahead of tip and 8.4 behind
        // it, and 9.8 to each side at the base.
        raster.triangle(tip + along * s, tip - along * s * 0.6f + side * s * 0.7f, tip - along * s * 0.6f - side * s * 0.7f, kStart);
    }
    // Calls draw for the named part within each child of the holder, or for the child itself when
    // no name is given. A missing holder or part is passed over.
    const auto each = [&root](const char* holder, const char* child, auto&& draw) {
        ds::SceneObject* group = root.find(holder);
        for (std::size_t i = 0; group != nullptr && i < group->childCount(); ++i) {
            if (ds::SceneObject* part = child != nullptr ? group->child(i).find(child) : &group->child(i)) draw(*part);
        }
    };
    const float mark = std::max(3.0f, 6.0f * unit);
    each("Obstacles", "Body", [&](const ds::SceneObject& o) {
        const ds::Vec2 c = at(o.transform().position());
        raster.box(c.x - mark, c.y - mark, c.x + mark, c.y + mark, kObstacle);
    });
    each("DestroyTargets", "Inner", [&](const ds::SceneObject& o) {
        const ds::Vec2 c = at(o.transform().position());
        const float d = 1.3f * mark;
        raster.quad({c.x, c.y - d}, {c.x + d, c.y}, {c.x, c.y + d}, {c.x - d, c.y}, kTarget);
    });
    each("Boosts", nullptr, [&](const ds::SceneObject& o) { raster.disc(at(o.transform().position()), 1.1f * mark, kBoost); });

    // The words: name, level and what it is raced as, lengths and heights; a legend and a scale.
    const ds::FontAtlas& font = pictureFont();
    // Painted after the course, so the panel lies over anything that reaches into the header.
    raster.box(0.0f, 0.0f, static_cast<float>(size), header, kPanel, 0.92f);
    raster.text(font, track.name, {margin, 14.0f * unit}, 40.0f * unit, kText);
    const std::string kind(game::TrackSelectionController::levelLabels()[static_cast<std::size_t>(map)][static_cast<std::size_t>(level)]);
    std::string laps = "one run";
    // A negative lapLine marks a track without one, which keeps the wording "one run".
    if (track.lapLine >= 0.0f) laps = info.finishPasses == 1 ? "1 lap" : fmt::format("{} laps", info.finishPasses);
    const std::string shape = track.closed ? fmt::format("lap {}", kilometres(info.lapLength)) : "point to point";
    raster.text(font,
                fmt::format("{}, level {}: {}   {}   race {} ({})   {:.0f} to {:.0f} m high   {} m wide", kMapTitles[static_cast<std::size_t>(map)],
                            level + 1, kind, shape, kilometres(info.courseLength()), laps, lowest, highest,
                            fmt::format("{:.0f}", track.width)),
                {margin, 68.0f * unit}, 22.0f * unit, kText);

    const float legendTop = static_cast<float>(size) - footer;
    raster.box(0.0f, legendTop, static_cast<float>(size), static_cast<float>(size), kPanel, 0.92f);
    // Pen position of the legend: label and key move it right, so entries appear in the order of
    // the calls and an omitted one leaves no gap.
    float x = margin;
    const float y = legendTop + 0.5f * footer;
    const float words = 20.0f * unit;
    const auto label = [&](const char* text) { x += raster.text(font, text, {x, y - 0.6f * words}, words, kText) + 18.0f * unit; };
    // At 1024 pixels the dot takes 12 and the gap 6, so the words start 18 to the right of the
    // pen.
    const auto key = [&](Rgb colour, const char* text) {
        raster.disc({x + mark, y}, mark, colour);
        x += 2.0f * mark + 6.0f * unit;
        label(text);
    };
    key(kStart, "start");
    // Entries for optional things depend on the track having them, so the legend names no marker
    // the course lacks.
    if (!track.aiSlots.empty()) key(kGrid, "rivals");
    raster.box(x, y - 0.6f * mark, x + 2.0f * mark, y + 0.6f * mark, {20, 20, 20});
    x += 2.0f * mark + 6.0f * unit;
    label("finish");
    if (built.lapLine != nullptr) key(kLap, "lap line");
    raster.box(x, y - mark, x + 2.0f * mark, y + mark, Rgb{60, 62, 68});  // not the road colour the picture is measured by
    raster.box(x, y - 1.0f, x + 2.0f * mark, y + 1.0f, kCheckpoint);
    x += 2.0f * mark + 6.0f * unit;
    label("checkpoint");
    if (!track.obstacles.empty()) {
        raster.box(x, y - mark, x + 2.0f * mark, y + mark, kObstacle);
        x += 2.0f * mark + 6.0f * unit;
        label("obstacle");
    }
    if (!track.destroyTargets.empty()) {
        const float d = 1.3f * mark;
        // A diamond reaches d each way from its centre, so it is centred at x + d and the pen
        // moves on by 2d.
        raster.quad({x + d, y - d}, {x + 2.0f * d, y}, {x + d, y + d}, {x, y}, kTarget);
        x += 2.0f * d + 6.0f * unit;
        label("target");
    }
    if (!track.boosts.empty()) key(kBoost, "boost");
    // The racing line's colours, slow to fast.
    label("racing line: slow");
    const float ramp = 80.0f * unit;
    for (int k = 0; k < 40; ++k) {
        const float a = x + ramp * static_cast<float>(k) / 40.0f;
        // Positions divide by 40 but speeds by 39, so the last strip shows full speed. The extra
        // half pixel overlaps the next strip and prevents gaps.
        raster.box(a, y - 0.5f * mark, a + ramp / 40.0f + 0.5f, y + 0.5f * mark, speedColour(static_cast<float>(k) / 39.0f, 1.0f));
    }
    x += ramp + 8.0f * unit;
    label("fast");

    // A scale bar of a round length, bottom right above the legend.
    float metres = 50.0f;
    // Candidates rise, so the last that fits a fifth of the picture wins. At 0.5 pixels a metre
    // and 1024 pixels the limit is 204.8: 200 m takes 100 and fits, 500 m takes 250 and does not.
    // If none fits, 50 m stays.
    for (float candidate : {100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f}) {
        if (candidate * scale <= 0.2f * static_cast<float>(size)) metres = candidate;
    }
    const float barRight = static_cast<float>(size) - margin;
    const float barY = legendTop - 14.0f * unit;
    // Grows leftwards from the margin, so its right end stays put for every length.
    raster.box(barRight - metres * scale, barY - 2.0f * unit, barRight, barY + 2.0f * unit, kText);
    const std::string barText = metres >= 1000.0f ? fmt::format("{:.0f} km", metres / 1000.0f) : fmt::format("{:.0f} m", metres);
    raster.text(font, barText, {barRight - metres * scale, barY - 30.0f * unit}, 20.0f * unit, kText);

    TrackPicture picture;
    picture.width = size;
    picture.height = size;
    picture.rgba = raster.take();
    // Inclusive pixel bounds of the road as drawn, without the walls: edges at 100.3 and 200.2
    // give 100 and 200. Hence the rounding up less one on the right and at the bottom.
    picture.courseLeft = static_cast<int>(std::floor(drawnLow.x));
    picture.courseTop = static_cast<int>(std::floor(drawnLow.y));
    picture.courseRight = static_cast<int>(std::ceil(drawnHigh.x)) - 1;
    picture.courseBottom = static_cast<int>(std::ceil(drawnHigh.y)) - 1;
    return picture;
}

}  // namespace app
