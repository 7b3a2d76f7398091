/*
 * Redraws the track panel from the saved map choice whenever it is enabled, so a map chosen in
 * between shows up the next time. One component sets the card and page colours and fits each
 * outline to its course; the other tints the image on its own object.
 */
#include "scenes/TrackPreviews.h"

#include "save/SavedKeys.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/UiPolyline.h"
#include "platform/ui/Image.h"
#include "scenes/RaceContent.h"
#include "scenes/SceneStyle.h"

namespace scenes {

DS_DEFINE_COMPONENT(TrackPreviews, ds::Component)

void TrackPreviews::describe(ds::TypeBuilder<TrackPreviews>&) {}

void TrackPreviews::onEnable() {
    const int map = ds::prefs(engine()).getInt(game::SavedKeys::kSelectedMap, 0);
    const MapSettings* shown = RaceContent::of(engine()).findMap(map);
    for (ds::Ref<ds::Image>& card : cards) {
        if (ds::Image* image = card.get()) image->color = MapColours::plate(engine(), map);
    }
    if (ds::Image* image = page.get()) {
        const ds::Color shade = MapColours::backdrop(engine(), map);
        image->color = {shade.r, shade.g, shade.b, 0.94f};
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ds::UiPolyline* line = lines[i].get();
        if (line == nullptr) continue;
        // Cleared before the map is looked up, so an unknown map or a line beyond its tracks
        // leaves an empty outline and not the previous map's course.
        line->points.clear();
        if (shown == nullptr || i >= MapSettings::kTrackCount) continue;
        const TrackSettings& track = RaceContent::of(engine()).track(shown->tracks[i].track);
        line->closed = track.closed;
        // The course seen from above: x to the right, z (forward) up the picture.
        line->fit(track.points);
    }
}

DS_DEFINE_COMPONENT(MapPageColour, ds::Component)

void MapPageColour::describe(ds::TypeBuilder<MapPageColour>&) {}

// Unlike the preview page, which sets its opacity to 0.94, this keeps the image's own alpha and
// replaces only the colour.
void MapPageColour::onEnable() {
    ds::Image* image = getComponent<ds::Image>();
    if (image == nullptr) return;
    const ds::Color shade = MapColours::backdrop(engine(), ds::prefs(engine()).getInt(game::SavedKeys::kSelectedMap, 0));
    image->color = {shade.r, shade.g, shade.b, image->color.a};
}

}  // namespace scenes
