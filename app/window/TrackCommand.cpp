/*
 * Puts the show subcommand under track and carries it out: the race content is loaded, the course
 * drawn in memory and the result written as a PNG, with the file, course name and indices reported
 * on success.
 */
#include "app/window/TrackCommand.h"

#include <ostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/Arguments.h"
#include "app/window/TrackPicture.h"
#include "platform/render/gl/PngFile.h"
#include "scenes/RaceContent.h"

namespace app {

namespace {
constexpr int kWritten = 0;
}  // namespace

CLI::App& addTrackOptions(CLI::App& track, TrackShowOptions& options) {
    track.require_subcommand(1);
    CLI::App* show = track.add_subcommand("show", "draw a course from above into a PNG");
    // CLI11 passes arguments that show does not know up to the parent command instead of failing
    // on them here.
    show->fallthrough();
    show->add_option("MAP", options.map, "map index")->required()->check(CLI::Range(0, 2));
    show->add_option("TRACK", options.track, "track index within the map")->required()->check(CLI::Range(0, 5));
    show->add_option("--out", options.out, "the PNG file to write")->required();
    show->add_option("--size", options.size, "width and height in pixels")->check(CLI::Range(256, 4096));
    return *show;
}

// Each step needs the one before, so the first failure prints one line to err and returns; no file
// is written unless a picture was drawn.
int runTrackShow(const TrackShowOptions& options, std::ostream& out, std::ostream& err) {
    auto content = scenes::RaceContent::load(scenes::RaceContent::findDataDirectory());
    if (!content.ok()) {
        err << fmt::format("dunestrike: {}\n", content.error().message);
        return kExitBadInput;
    }
    auto picture = drawTrackPicture(content.value(), options.map, options.track, options.size);
    if (!picture.ok()) {
        err << fmt::format("dunestrike: {}\n", picture.error().message);
        return kExitBadInput;
    }
    if (ds::Status written = ds::writePng(options.out, picture.value().width, picture.value().height, picture.value().rgba);
        !written.ok()) {
        err << fmt::format("dunestrike: {}\n", written.error().message);
        return kExitBadInput;
    }
    // options.track selects a slot of the map, and the slot holds the index of the track itself,
    // hence the double lookup.
    out << fmt::format("{}: {} (map {}, track {})\n", options.out,
                       content.value().track(content.value().map(options.map).tracks[static_cast<std::size_t>(options.track)].track).name,
                       options.map, options.track);
    return kWritten;
}

}  // namespace app
