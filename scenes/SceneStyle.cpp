#include "scenes/SceneStyle.h"

#include "scenes/RaceContent.h"

namespace scenes {

ds::Color MapColours::plate(ds::Engine& engine, int map) {
    // Index 3 (the "more soon" card) is no map of the race data: findMap has nothing for it.
    const MapSettings* settings = RaceContent::of(engine).findMap(map);
    if (settings == nullptr) return kComingSoon;
    return ds::Color{settings->menuCard, 1.0f};
}

}  // namespace scenes
