#pragma once

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace app {

/// `dunestrike track show MAP TRACK --out FILE.png [--size N]`: a top-down picture of a course.
struct TrackShowOptions {
    int map = 0;
    int track = 0;
    std::string out;
    int size = 1024;
};

/// Adds `show` and its options to `track`; returns the `show` subcommand.
CLI::App& addTrackOptions(CLI::App& track, TrackShowOptions& options);

/// Draws the picture and writes the PNG. Exit status: 0 written, 2 bad arguments, data or file.
int runTrackShow(const TrackShowOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
