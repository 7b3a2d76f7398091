/*
 * Every interface picture is computed, not loaded: a painter takes a point in texels, with y
 * growing upward, measures its signed distance to a few simple shapes, turns each distance into
 * coverage and blends coloured layers into one straight-alpha colour. Shapes combine by arithmetic
 * on distances: min joins two, max keeps their overlap, max with a negated distance cuts a hole,
 * and subtracting a number grows the outline. The painters share no changing state, so a colour
 * depends on the point alone. build() lists the pictures with their sizes and borders, orders them
 * by height, and only then lets the atlas place and paint them.
 */
#include "platform/render/InterfaceSprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/core/Log.h"

namespace ds {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// --- Distance fields, in texels: negative inside --------------------------------------------------

float circle(Vec2 p, Vec2 centre, float radius) { return glm::length(p - centre) - radius; }

// halfSize is the full outer extent, rounding included, so the radius should not exceed its
// smaller side.
float roundedBox(Vec2 p, Vec2 centre, Vec2 halfSize, float radius) {
    // Adding the radius shrinks the box to an inner core, which the final subtraction grows back
    // with round corners. With half size 31 and radius 18, a point 31 to the right of the centre
    // gives q = (18, -13), and 18 + 0 - 18 = 0 puts it exactly on the edge.
    const Vec2 q = glm::abs(p - centre) - halfSize + Vec2(radius);
    // The first term measures points outside the core and is zero within it; the second is
    // negative inside the core and zero elsewhere, so the two never mix.
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// The ends a and b must differ, because the projection divides by their squared distance.
float segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
    const Vec2 pa = p - a, ba = b - a;
    // h is how far along the line the nearest point lies, 0 at a and 1 at b. Clamping it stops at
    // the ends, which gives the stroke round caps of radius halfWidth.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - halfWidth;
}

/// A closed polygon, any winding.
template <std::size_t N>
float polygon(Vec2 p, const std::array<Vec2, N>& v) {
    // Squared distances are compared through the loop and the root is taken once at the end. The
    // first corner is a valid starting value because it lies on the outline.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    // j trails i by one and starts at the last corner, so the closing edge is included.
    for (std::size_t i = 0, j = N - 1; i < N; j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // An edge counts when it spans the point's height and lies on one chosen side of it; an
        // odd number of such edges means inside. The uneven >= and < make a corner shared by two
        // edges count once and keep level edges from counting. All three true is a rising edge,
        // all three false a falling one, hence either winding works.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Turns an outline into a band centred on it, 2 × halfWidth wide: a circle of radius 24 with half
// width 7 becomes a ring from radius 17 to 31.
float ring(float d, float halfWidth) { return std::abs(d) - halfWidth; }

/// Antialiased coverage of a shape from its distance (one texel of blur).
float cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

/// Straight-alpha "over", keeping a colour under fully transparent texels so filtering at the
/// shape's edge does not darken it.
void over(Color& dst, Vec3 rgb, float alpha) {
    if (alpha <= 0.0f) {
        // Only a texel that is still transparent takes the hidden colour, so a layer that misses
        // it cannot disturb visible paint. With several such layers the last one decides.
        if (dst.a <= 0.0f) dst = Color(rgb, 0.0f);
        return;
    }
    // alpha is above zero here, so outA is too and the division below is defined. Half-covering a
    // half-covered texel gives 0.75, of which the new colour weighs two thirds and the old one
    // third.
    const float outA = alpha + dst.a * (1.0f - alpha);
    const Vec3 mixed = (rgb * alpha + Vec3(dst) * dst.a * (1.0f - alpha)) / outA;
    dst = Color(mixed, outA);
}

// Layers are listed from the bottom up; a later one hides those before it.
Color layered(std::initializer_list<std::pair<Vec3, float>> layers) {
    Color c(0.0f);
    for (const auto& [rgb, alpha] : layers) over(c, rgb, alpha);
    return c;
}

constexpr Vec3 kWhite{1.0f, 1.0f, 1.0f};

// --- Shapes of the set --------------------------------------------------------------------------

/// A rounded plate with a lighter rim, for panels, buttons and tabs (nine-sliced).
SpriteAtlas::Painter plate(Vec3 fillTop, Vec3 fillBottom, Vec3 rim, float radius, float rimWidth) {
    // The values are captured by copy because the painter runs after this call has returned.
    return [=](Vec2 p) {
        // Half size 31 in a 64-texel picture leaves one texel all round for the antialiased edge.
        const float d = roundedBox(p, Vec2(32.0f), Vec2(31.0f), radius);
        const float t = std::clamp(p.y / 64.0f, 0.0f, 1.0f);
        // The rim is shifted inward by half its width so that its outer side meets the plate's
        // edge: a width of 3 covers distances from -3 to 0.
        return layered({{glm::mix(fillBottom, fillTop, t), cover(d)}, {rim, cover(ring(d + rimWidth * 0.5f, rimWidth * 0.5f))}});
    };
}

Color padlock(Vec2 p, bool open) {
    const Vec3 body{0.92f, 0.92f, 0.95f}, shade{0.55f, 0.57f, 0.62f}, hole{0.12f, 0.12f, 0.15f};
    const float lift = open ? 22.0f : 0.0f;
    // The shackle: the upper half of a ring, its legs down into the body.
    const Vec2 top(open ? 44.0f : 64.0f, 78.0f + lift);
    // This is a full ring for now; below its centre the next statement replaces it with straight
    // legs.
    float shackle = ring(circle(p, top, 24.0f), 7.0f);
    // When open, the right leg becomes a huge distance, which has no coverage, so the shackle ends
    // in the air. When closed, the legs end at y = 60, below the body's top at 74, and the body
    // painted over them hides their ends.
    if (p.y < top.y) shackle = std::min(segment(p, top + Vec2(-24.0f, 0.0f), Vec2(top.x - 24.0f, 60.0f), 7.0f),
                                        open ? 1e9f : segment(p, top + Vec2(24.0f, 0.0f), Vec2(top.x + 24.0f, 60.0f), 7.0f));
    const float box = roundedBox(p, Vec2(64.0f, 40.0f), Vec2(42.0f, 34.0f), 10.0f);
    const float keyhole = std::min(circle(p, Vec2(64.0f, 46.0f), 8.0f), segment(p, Vec2(64.0f, 46.0f), Vec2(64.0f, 26.0f), 4.0f));
    return layered({{shade, cover(shackle)}, {body, cover(box)}, {shade, cover(ring(box + 3.0f, 3.0f))}, {hole, cover(keyhole)}});
}

Color gear(Vec2 p) {
    const Vec2 q = p - Vec2(64.0f);
    const float angle = std::atan2(q.y, q.x);
    // Eight flat-topped teeth: the radius steps between root and tip around the circle.
    const float tooth = std::clamp(std::cos(angle * 8.0f) * 3.0f, -1.0f, 1.0f) * 0.5f + 0.5f;
    // The cosine is steepened and clipped, so the radius rests at 44 in the gaps and 58 on the
    // tips, with short slopes between.
    const float radius = 44.0f + 14.0f * tooth;
    // This is measured along the radius only, so it is an approximation on the sloping sides of
    // the teeth.
    const float outline = glm::length(q) - radius;
    // Taking the larger of the outline and the negated circle cuts out the centre hole of radius
    // 20.
    const float shape = std::max(outline, -circle(p, Vec2(64.0f), 20.0f));
    return layered({{kWhite, cover(shape)}});
}

Color car(Vec2 p) {
    const Vec3 body{1.0f, 1.0f, 1.0f}, glass{0.55f, 0.75f, 0.95f}, tyre{0.12f, 0.12f, 0.14f}, hub{0.7f, 0.7f, 0.74f};
    const float lower = roundedBox(p, Vec2(64.0f, 48.0f), Vec2(58.0f, 16.0f), 10.0f);
    const std::array<Vec2, 4> cabinShape = {Vec2(30.0f, 60.0f), Vec2(100.0f, 60.0f), Vec2(84.0f, 86.0f), Vec2(46.0f, 86.0f)};
    // Subtracting 4 grows the cabin by four texels and rounds its corners.
    const float cabin = polygon(p, cabinShape) - 4.0f;
    const std::array<Vec2, 4> windowShape = {Vec2(40.0f, 62.0f), Vec2(92.0f, 62.0f), Vec2(80.0f, 80.0f), Vec2(50.0f, 80.0f)};
    // The negated stroke removes a strip five texels wide from the glass, so the body colour
    // painted beneath shows as a pillar.
    const float windows = std::max(polygon(p, windowShape), -segment(p, Vec2(65.0f, 60.0f), Vec2(65.0f, 84.0f), 2.5f));
    const float wheels = std::min(circle(p, Vec2(32.0f, 32.0f), 16.0f), circle(p, Vec2(96.0f, 32.0f), 16.0f));
    const float hubs = std::min(circle(p, Vec2(32.0f, 32.0f), 6.0f), circle(p, Vec2(96.0f, 32.0f), 6.0f));
    // The order matters: glass lies on the body, the tyres cover the lower body, and the hubs
    // cover the tyres.
    return layered({{body, cover(std::min(lower, cabin))}, {glass, cover(windows)}, {tyre, cover(wheels)}, {hub, cover(hubs)}});
}

Color steeringWheel(Vec2 p) {
    const Vec3 rim{0.16f, 0.16f, 0.19f}, grip{0.35f, 0.35f, 0.40f}, hub{0.75f, 0.75f, 0.8f};
    const Vec2 c(64.0f);
    const float rimShape = ring(circle(p, c, 52.0f), 9.0f);
    // Three spokes run left, right and down from the centre, leaving the top half open. They end
    // at 50, inside the rim's band from 43 to 61, so no gap shows.
    float spokes = segment(p, c, c + Vec2(-50.0f, 0.0f), 6.0f);
    spokes = std::min(spokes, segment(p, c, c + Vec2(50.0f, 0.0f), 6.0f));
    spokes = std::min(spokes, segment(p, c, c + Vec2(0.0f, -50.0f), 6.0f));
    return layered({{rim, cover(std::min(rimShape, spokes))},
                    {grip, cover(ring(circle(p, c, 52.0f), 3.0f))},
                    {rim, cover(circle(p, c, 17.0f))},
                    {hub, cover(circle(p, c, 10.0f))}});
}

Color pedal(Vec2 p, float halfWidth) {
    const Vec3 plate{0.85f, 0.86f, 0.9f}, ridge{0.45f, 0.46f, 0.5f};
    const Vec2 c(64.0f);
    const float shape = roundedBox(p, c, Vec2(halfWidth, 56.0f), 12.0f);
    // A huge start value stands for no shape yet, so the first ridge always replaces it.
    float ridges = 1e9f;
    for (int i = 0; i < 5; ++i) {
        // The five ridges sit at heights 28, 46, 64, 82 and 100, evenly about the middle.
        const float y = 28.0f + 18.0f * static_cast<float>(i);
        // The ridge ends stay 12 texels inside the plate's sides, so halfWidth must be more than
        // 12. A half width of 30 gives ridges from x = 46 to 82.
        ridges = std::min(ridges, segment(p, Vec2(64.0f - halfWidth + 12.0f, y), Vec2(64.0f + halfWidth - 12.0f, y), 3.0f));
    }
    // max clips the ridges to the plate, and the last layer draws a border five texels wide just
    // inside its edge.
    return layered({{plate, cover(shape)}, {ridge, cover(std::max(ridges, shape))}, {ridge, cover(ring(shape + 2.5f, 2.5f))}});
}

float starShape(Vec2 p, Vec2 centre, float outer, float inner) {
    std::array<Vec2, 10> points{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Corners start straight up and go anticlockwise in steps of 36°, even ones on the outer
        // radius and odd ones on the inner: 90° is a tip, 126° a notch.
        const float a = kPi * 0.5f + static_cast<float>(i) * kPi / 5.0f;
        const float r = i % 2 == 0 ? outer : inner;
        points[i] = centre + Vec2(std::cos(a), std::sin(a)) * r;
    }
    return polygon(p, points);
}

Color coin(Vec2 p) {
    const Vec3 gold{1.0f, 0.80f, 0.22f}, rim{0.80f, 0.55f, 0.08f}, shine{1.0f, 0.93f, 0.6f};
    const Vec2 c(64.0f);
    const float disc = circle(p, c, 60.0f);
    // Each disc is painted over a larger one, so the radius 60 under the gold's 50 remains visible
    // as a rim ten texels wide.
    return layered({{rim, cover(disc)},
                    {gold, cover(circle(p, c, 50.0f))},
                    {rim, cover(ring(circle(p, c, 42.0f), 2.5f))},
                    {rim, cover(starShape(p, c, 26.0f, 11.0f))},
                    {shine, cover(std::max(circle(p, c + Vec2(-22.0f, 22.0f), 10.0f), disc))}});
}

Color gem(Vec2 p) {
    const Vec3 light{0.55f, 0.85f, 1.0f}, mid{0.2f, 0.55f, 0.95f}, dark{0.1f, 0.3f, 0.75f};
    const std::array<Vec2, 5> outline = {Vec2(8.0f, 84.0f), Vec2(34.0f, 112.0f), Vec2(94.0f, 112.0f), Vec2(120.0f, 84.0f),
                                         Vec2(64.0f, 12.0f)};
    const std::array<Vec2, 4> crown = {Vec2(8.0f, 84.0f), Vec2(34.0f, 112.0f), Vec2(94.0f, 112.0f), Vec2(120.0f, 84.0f)};
    const std::array<Vec2, 3> facet = {Vec2(40.0f, 84.0f), Vec2(88.0f, 84.0f), Vec2(64.0f, 12.0f)};
    const float body = polygon(p, outline);
    // The facets are clipped to the body so that their antialiased edges cannot reach beyond its
    // outline.
    return layered({{dark, cover(body)}, {light, cover(std::max(polygon(p, crown), body))},
                    {mid, cover(std::max(polygon(p, facet), body))}});
}

Color tick(Vec2 p) {
    const Vec3 green{0.25f, 0.85f, 0.35f}, edge{0.08f, 0.45f, 0.15f};
    // Both strokes share the corner (52, 34), where their round caps merge into a smooth joint.
    const float mark = std::min(segment(p, Vec2(22.0f, 66.0f), Vec2(52.0f, 34.0f), 11.0f),
                                segment(p, Vec2(52.0f, 34.0f), Vec2(108.0f, 100.0f), 11.0f));
    // The same mark grown by four texels is painted first and remains as a dark border around the
    // green.
    return layered({{edge, cover(mark - 4.0f)}, {green, cover(mark)}});
}

Color cross(Vec2 p) {
    const Vec3 red{0.95f, 0.25f, 0.22f}, edge{0.55f, 0.08f, 0.08f};
    const float mark = std::min(segment(p, Vec2(28.0f, 28.0f), Vec2(100.0f, 100.0f), 11.0f),
                                segment(p, Vec2(28.0f, 100.0f), Vec2(100.0f, 28.0f), 11.0f));
    return layered({{edge, cover(mark - 4.0f)}, {red, cover(mark)}});
}

Color dial(Vec2 p) {
    const Vec2 c(64.0f);
    const Vec3 face{0.06f, 0.07f, 0.1f}, scale{0.92f, 0.92f, 0.95f}, redZone{0.95f, 0.3f, 0.2f};
    const Vec2 q = p - c;
    // A needle pointing up turned by +120° (speed 0) points at 210°, by -120° (top speed) at -30°:
    // the scale runs over the top between those, the last quarter red.
    const float angle = std::atan2(q.y, q.x) * 180.0f / kPi;
    // atan2 returns -180° to 180°, so the scale's start at 210° arrives as -150° and the range
    // needs two tests. Angles between -150° and -30° form the gap at the bottom.
    const bool onScale = angle >= -30.0f || angle <= -150.0f;
    float ticks = 1e9f;
    for (int i = 0; i <= 8; ++i) {
        // Nine ticks, 30° apart, run clockwise from 210° to -30°; the fifth, i = 4, stands at the
        // top.
        const float a = (210.0f - 30.0f * static_cast<float>(i)) * kPi / 180.0f;
        const Vec2 dir(std::cos(a), std::sin(a));
        ticks = std::min(ticks, segment(p, c + dir * 44.0f, c + dir * 54.0f, 2.0f));
    }
    // Off the scale the arc is pushed far away, so it leaves no coverage there.
    const float arc = onScale ? ring(circle(p, c, 56.0f), 2.0f) : 1e9f;
    // The scale sweeps 240°, so its last quarter is the 60° from 30° down to -30°.
    const bool red = angle >= -30.0f && angle <= 30.0f;
    // The colour is chosen by the texel's angle, not by tick, so the tick at 30° is split along
    // its middle. The face stays at 0.75 alpha and lets the background through.
    return layered({{face, 0.75f * cover(circle(p, c, 62.0f))}, {red ? redZone : scale, cover(std::min(arc, ticks))},
                    {scale, cover(circle(p, c, 7.0f))}});
}

/// A circular arrow: respawn, start again from the road.
Color respawn(Vec2 p) {
    const Vec2 c(64.0f);
    const Vec2 q = p - c;
    const float angle = std::atan2(q.y, q.x) * 180.0f / kPi;
    // Three quarters of a ring, open at the top right, with an arrowhead at its end.
    const bool onArc = !(angle > 20.0f && angle < 80.0f);
    // The ring is dropped between 20° and 80°, measured anticlockwise from the right.
    const float arc = onArc ? ring(circle(p, c, 40.0f), 9.0f) : 1e9f;
    const float a = 20.0f * kPi / 180.0f;
    // The arrowhead is anchored on the ring's centre line at 20°, where the gap begins, so it
    // overlaps the end of the arc.
    const Vec2 tip = c + Vec2(std::cos(a), std::sin(a)) * 40.0f;
    const std::array<Vec2, 3> head = {tip + Vec2(-26.0f, 4.0f), tip + Vec2(22.0f, 10.0f), tip + Vec2(4.0f, -30.0f)};
    return layered({{kWhite, cover(std::min(arc, polygon(p, head)))}});
}

/// A lightning bolt: the boost.
Color bolt(Vec2 p) {
    const std::array<Vec2, 6> shape = {Vec2(76.0f, 122.0f), Vec2(28.0f, 58.0f), Vec2(60.0f, 58.0f),
                                       Vec2(48.0f, 6.0f),   Vec2(100.0f, 74.0f), Vec2(68.0f, 74.0f)};
    // The outline is concave, which the crossing test in polygon() handles; subtracting 2 softens
    // its corners.
    return layered({{kWhite, cover(polygon(p, shape) - 2.0f)}});
}

/// A wrapped box with a ribbon and bow: the daily gift.
Color gift(Vec2 p) {
    const Vec3 box{1.0f, 1.0f, 1.0f}, ribbon{1.0f, 0.82f, 0.2f};
    const float body = roundedBox(p, Vec2(64.0f, 44.0f), Vec2(44.0f, 34.0f), 5.0f);
    const float lid = roundedBox(p, Vec2(64.0f, 84.0f), Vec2(50.0f, 10.0f), 4.0f);
    const float band = std::min(roundedBox(p, Vec2(64.0f, 58.0f), Vec2(9.0f, 46.0f), 2.0f), 1e9f);
    const float bow = std::min(ring(circle(p, Vec2(48.0f, 106.0f), 12.0f), 5.0f), ring(circle(p, Vec2(80.0f, 106.0f), 12.0f), 5.0f));
    // The band spans y = 12 to 104, but the lid ends at 94, so it is clipped to the box and lid
    // together. The bow is not clipped, since it rises above the lid.
    return layered({{box, cover(std::min(body, lid))}, {ribbon, cover(std::max(band, std::min(body, lid)))}, {ribbon, cover(bow)}});
}

/// A road running away to the horizon, with its kerbs and a dashed centre line: the title page.
Color road(Vec2 p) {
    const Vec3 asphalt{0.22f, 0.23f, 0.26f}, kerbRed{0.85f, 0.15f, 0.12f}, line{0.95f, 0.95f, 0.9f};
    // 256×128: the near edge spans the width, the far edge meets near the top middle.
    const float t = std::clamp(p.y / 120.0f, 0.0f, 1.0f);
    // Half the road's width shrinks from 128 texels at the bottom to 10 at y = 120.
    const float half = glm::mix(128.0f, 10.0f, t);
    const float x = std::abs(p.x - 128.0f);
    // Texels off the road keep the asphalt colour at zero alpha, so filtering does not darken the
    // edge.
    if (p.y > 120.0f || x > half) return Color(asphalt, 0.0f);
    const float kerb = half * 0.1f;
    // Kerb stripes and centre dashes shorten with distance: steps in the log of the depth.
    const float depth = std::log(1.0f + 8.0f * t) * 6.0f;
    // The outer tenth on each side is kerb. Each whole step of depth is one pair of stripes, red
    // in its first half and light in the second.
    if (x > half - kerb) return Color(std::fmod(depth, 1.0f) < 0.5f ? kerbRed : line, 1.0f);
    // The added 0.8 keeps the centre line visible far away: its half width goes from about 4.6
    // texels to 1.1.
    if (x < half * 0.03f + 0.8f && std::fmod(depth, 1.0f) < 0.5f) return Color(line, 1.0f);
    return Color(asphalt, 1.0f);
}

}  // namespace

SpriteAtlas InterfaceSprites::build() {
    const Vec4 noBorder(0.0f);
    // The border must contain the whole rounded corner, or stretching would distort the curve. A
    // plate of radius 20 with a one-texel margin finishes its corner at 21, within 24; the
    // banner's radius of 10 finishes at 11, within its 12.
    const Vec4 plateBorder(24.0f);
    struct Entry {
        const char* name;
        int width, height;
        Vec4 border;
        SpriteAtlas::Painter paint;
    };
    // The pictures are gathered before any is placed because their order is changed below; those
    // of equal height keep the order listed here.
    std::vector<Entry> entries;
    const auto add = [&](const char* name, int w, int h, Vec4 border, SpriteAtlas::Painter paint) {
        // Only the name's pointer is kept, so names must outlive the list, as string literals do.
        entries.push_back(Entry{name, w, h, border, std::move(paint)});
    };
    add("white", 8, 8, noBorder, [](Vec2) { return Color(1.0f); });
    add("panel", 64, 64, plateBorder, plate(Vec3(0.92f), Vec3(0.80f), kWhite, 18.0f, 3.0f));
    add("button", 64, 64, plateBorder, plate(Vec3(1.0f), Vec3(0.78f), Vec3(1.0f, 0.95f, 0.85f), 20.0f, 3.0f));
    // Tabs deep enough for white captions (contrast over 4.5:1).
    add("tab_gold", 64, 64, plateBorder, plate(Vec3(0.54f, 0.32f, 0.0f), Vec3(0.44f, 0.24f, 0.0f), Vec3(1.0f, 0.85f, 0.4f), 20.0f, 3.0f));
    add("tab_blue", 64, 64, plateBorder, plate(Vec3(0.14f, 0.30f, 0.72f), Vec3(0.08f, 0.20f, 0.56f), Vec3(0.6f, 0.75f, 1.0f), 20.0f, 3.0f));
    add("timeup", 64, 64, plateBorder, plate(Vec3(0.95f, 0.3f, 0.25f), Vec3(0.7f, 0.1f, 0.1f), Vec3(1.0f, 0.75f, 0.7f), 20.0f, 3.0f));
    add("banner", 64, 64, Vec4(12.0f), plate(Vec3(1.0f), Vec3(0.85f), Vec3(1.0f), 10.0f, 2.0f));
    add("highlight", 64, 64, plateBorder, [](Vec2 p) {
        // The band reaches 28 + 3.5 = 31.5 from the centre, and its half-texel fade ends exactly
        // at the picture's edge. The focus ring reaches the same 31.5 with 29 + 2.5.
        return layered({{kWhite, cover(ring(roundedBox(p, Vec2(32.0f), Vec2(28.0f), 20.0f), 3.5f))}});
    });
    add("focus_ring", 64, 64, plateBorder, [](Vec2 p) {
        return layered({{kWhite, cover(ring(roundedBox(p, Vec2(32.0f), Vec2(29.0f), 20.0f), 2.5f))}});
    });
    add("circle", 64, 64, noBorder, [](Vec2 p) { return layered({{kWhite, cover(circle(p, Vec2(32.0f), 30.0f))}}); });
    add("marker_selected", 64, 64, noBorder, [](Vec2 p) {
        const float d = circle(p, Vec2(32.0f), 28.0f);
        // The white ring is shifted inward, so it covers the outer five texels of the disc without
        // enlarging it.
        return layered({{Vec3(1.0f, 0.82f, 0.2f), cover(d)}, {kWhite, cover(ring(d + 2.5f, 2.5f))}});
    });
    add("marker_black", 64, 64, noBorder, [](Vec2 p) {
        const float d = circle(p, Vec2(32.0f), 28.0f);
        return layered({{Vec3(0.1f, 0.1f, 0.12f), cover(d)}, {Vec3(0.5f), cover(ring(d + 2.0f, 2.0f))}});
    });
    add("tick", 128, 128, noBorder, tick);
    add("cross", 128, 128, noBorder, cross);
    add("coin", 128, 128, noBorder, coin);
    add("credit", 128, 128, noBorder, gem);
    add("lock", 128, 128, noBorder, [](Vec2 p) { return padlock(p, false); });
    add("unlocked", 128, 128, noBorder, [](Vec2 p) { return padlock(p, true); });
    const auto arrow = [](Vec2 p) {
        const std::array<Vec2, 7> shape = {Vec2(14.0f, 48.0f), Vec2(70.0f, 48.0f), Vec2(70.0f, 20.0f), Vec2(116.0f, 64.0f),
                                           Vec2(70.0f, 108.0f), Vec2(70.0f, 80.0f), Vec2(14.0f, 80.0f)};
        return layered({{kWhite, cover(polygon(p, shape) - 2.0f)}});
    };
    add("arrow", 128, 128, noBorder, arrow);
    // Mirrors the sampling point about the middle, x = 14 reading from 114, so both arrows share
    // one shape.
    add("arrow_left", 128, 128, noBorder, [arrow](Vec2 p) { return arrow(Vec2(128.0f - p.x, p.y)); });
    add("pause", 128, 128, noBorder, [](Vec2 p) {
        const float bars = std::min(roundedBox(p, Vec2(44.0f, 64.0f), Vec2(14.0f, 46.0f), 6.0f),
                                    roundedBox(p, Vec2(84.0f, 64.0f), Vec2(14.0f, 46.0f), 6.0f));
        return layered({{kWhite, cover(bars)}});
    });
    add("gear", 128, 128, noBorder, gear);
    add("car", 128, 128, noBorder, car);
    add("wheel", 128, 128, noBorder, steeringWheel);
    add("pedal_gas", 128, 128, noBorder, [](Vec2 p) { return pedal(p, 30.0f); });
    add("pedal_brake", 128, 128, noBorder, [](Vec2 p) { return pedal(p, 46.0f); });
    add("star", 128, 128, noBorder, [](Vec2 p) {
        // The centre is at y = 60 because a star reaches 60 up but only about 48.5 down: it spans
        // roughly 11.5 to 120.
        const float s = starShape(p, Vec2(64.0f, 60.0f), 60.0f, 25.0f);
        // Adding 5 shrinks the bright star and leaves the darker one beneath as its border.
        return layered({{Vec3(0.85f, 0.6f, 0.05f), cover(s)}, {Vec3(1.0f, 0.85f, 0.25f), cover(s + 5.0f)}});
    });
    // Points up from the middle of its bottom edge: pivot (0.5, 0) turns it about its base.
    add("needle", 32, 128, noBorder, [](Vec2 p) {
        // The blade tapers from 14 texels wide at the base to 3 at the tip, and the white cap
        // covers its foot.
        const std::array<Vec2, 4> shape = {Vec2(9.0f, 8.0f), Vec2(23.0f, 8.0f), Vec2(17.5f, 124.0f), Vec2(14.5f, 124.0f)};
        return layered({{Vec3(0.95f, 0.22f, 0.15f), cover(polygon(p, shape))}, {kWhite, cover(circle(p, Vec2(16.0f, 10.0f), 9.0f))}});
    });
    add("dial", 128, 128, noBorder, dial);
    add("respawn", 128, 128, noBorder, respawn);
    add("boost", 128, 128, noBorder, bolt);
    add("gift", 128, 128, noBorder, gift);
    add("road", 256, 128, noBorder, road);
    // A soft shadow for plates: a rounded box whose edge fades over its border.
    add("shadow", 64, 64, plateBorder, [](Vec2 p) {
        const float d = roundedBox(p, Vec2(32.0f), Vec2(26.0f), 20.0f);
        // The fade is eight texels wide instead of one: full at four texels inside the edge, half
        // on it, gone four outside. The edge at 26 thus fades out by 30, within the picture's 32.
        return Color(0.0f, 0.0f, 0.0f, std::clamp(0.5f - d / 8.0f, 0.0f, 1.0f));
    });
    // Tallest first, so the rows fill up and the atlas ends where its last row does.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.height > b.height; });
    SpriteAtlas atlas(1024, 1024);
    bool ok = true;
    // add() stands before ok in the condition, so it still runs after an earlier failure and the
    // remaining pictures get their chance.
    for (const Entry& e : entries) ok = atlas.add(e.name, e.width, e.height, e.border, e.paint) && ok;
    // Trimming comes after the last picture, when the final height is known.
    atlas.trim();
    // A failure is only logged; the atlas is returned with whatever did fit.
    if (!ok) Log::error("interface sprites: the atlas is too small for the set; some pictures show as plain rectangles");
    return atlas;
}

}  // namespace ds
