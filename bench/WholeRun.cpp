// Whole-run measurements: one race per map and the whole career, each in a child process of its
// own so its wall time and peak memory are its own. Printed as a table and as JSON lines.

#include "bench/WholeRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/CareerCommand.h"
#include "app/RaceCommand.h"
#include "scenes/RaceContent.h"


namespace {

struct Run {
    std::string name;
    int map = -1;  ///< -1: the career
    int track = 0;
};

struct Figures {
    double simSeconds = 0.0;
    double wallSeconds = 0.0;
    double peakMb = 0.0;
    double rssFirstMb = 0.0;  ///< career: once its first race's scene is cleared
    double rssLastMb = 0.0;   ///< career: once its last race's scene is cleared
    double liveFirstMb = 0.0;  ///< career: on its first race's end screen
    double liveLastMb = 0.0;   ///< career: on its last race's end screen
    bool ok = false;
};

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// The child's side: runs `run` on a fresh store and writes one JSON object to `fd`.
[[noreturn]] void runChild(const Run& run, const std::filesystem::path& store, int fd) {
    app::RuntimeOptions runtime;
    runtime.storePath = store;
    runtime.dataDir = scenes::RaceContent::dataDirectory();
    runtime.seed = 1;
    std::ostringstream out, err;
    nlohmann::json result;
    if (run.map >= 0) {
        app::RaceOptions options;
        options.map = run.map;
        options.track = run.track;
        options.car = 5;
        options.json = true;
        const int status = app::runRace(runtime, options, out, err, nullptr);
        const auto report = nlohmann::json::parse(out.str(), nullptr, false);
        result = {{"ok", status == 0 || status == 1},
                  {"sim", report.is_object() ? report.value("sim_seconds", 0.0) : 0.0}};
    } else {
        app::CareerOptions options;
        options.json = true;
        // Resident memory after a level, taken twice: once its race scene has been cleared, where
        // only what the career keeps is held (the figure for growth over a career), and on its end
        // screen with the race still live (which also weighs the level's own content).
        double first = 0.0, last = 0.0, liveFirst = 0.0, liveLast = 0.0;
        int measuredRaces = 0;
        options.afterRace = [&](int races) {
            liveLast = residentMb();
            if (races == 1) liveFirst = liveLast;
        };
        options.sceneCleared = [&](int races) {
            if (races == measuredRaces) return;
            measuredRaces = races;
            last = residentMb();
            if (races == 1) first = last;
        };
        const int status = app::runCareer(runtime, options, out, err, nullptr);
        double sim = 0.0;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            const auto json = nlohmann::json::parse(line, nullptr, false);
            if (json.is_object() && json.contains("summary")) sim = json["summary"].value("simulated_s", 0.0);
        }
        result = {{"ok", status == 0},         {"sim", sim},
                  {"rss_first", first},          {"rss_last", last},
                  {"rss_live_first", liveFirst}, {"rss_live_last", liveLast}};
    }
    const std::string text = result.dump();
    ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
    ::close(fd);
    // Without flushing: the parent's unwritten output, copied by the fork, is the parent's to print.
    ::_exit(0);
}

Figures measure(const Run& run) {
    Figures figures;
    char pattern[] = "/tmp/dunestrike-whole-XXXXXX";
    const char* folder = ::mkdtemp(pattern);
    if (folder == nullptr) return figures;
    const std::filesystem::path store = std::filesystem::path(folder) / "store.sqlite";
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return figures;
    std::cout.flush();
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        runChild(run, store, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return figures;
    figures.ok = json.value("ok", false);
    figures.simSeconds = json.value("sim", 0.0);
    figures.rssFirstMb = json.value("rss_first", 0.0);
    figures.rssLastMb = json.value("rss_last", 0.0);
    figures.liveFirstMb = json.value("rss_live_first", 0.0);
    figures.liveLastMb = json.value("rss_live_last", 0.0);
    return figures;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace

bool isWholeRun(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--whole") == 0) return true;
    }
    return false;
}

int runWholeBenchmarks(int argc, char** argv, const std::string& machine) {
    int repetitions = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--whole") continue;
        if (arg.starts_with("--repetitions=")) {
            repetitions = std::max(1, std::atoi(arg.c_str() + 14));
            continue;
        }
        std::cerr << "dunestrike_bench: --whole takes only --repetitions=N, not " << arg << '\n';
        return 2;
    }
    // The map's last level: its fullest race (map 2 track 5 is four cars on the lap course).
    const std::vector<Run> runs = {
        {"race map 0 track 5", 0, 5}, {"race map 1 track 5", 1, 5}, {"race map 2 track 5", 2, 5}, {"career", -1, 0}};
    std::cout << fmt::format("{:<20} {:>12} {:>10} {:>10} {:>10} {:>10} {:>10} {:>5}\n", "run", "sim/wall", "wall s",
                             "sim s", "peak MB", "RSS end/1", "live end/1", "ok");
    bool allOk = true;
    for (const Run& run : runs) {
        std::vector<double> speed, wall, sim, peak, drift, liveDrift;
        bool ok = true;
        for (int r = 0; r < repetitions; ++r) {
            const Figures f = measure(run);
            ok = ok && f.ok;
            speed.push_back(f.wallSeconds > 0.0 ? f.simSeconds / f.wallSeconds : 0.0);
            wall.push_back(f.wallSeconds);
            sim.push_back(f.simSeconds);
            peak.push_back(f.peakMb);
            if (f.rssFirstMb > 0.0) drift.push_back(f.rssLastMb / f.rssFirstMb);
            if (f.liveFirstMb > 0.0) liveDrift.push_back(f.liveLastMb / f.liveFirstMb);
        }
        allOk = allOk && ok;
        const double d = median(drift);
        const auto ratio = [](const std::vector<double>& r) {
            return r.empty() ? std::string("-") : fmt::format("{:.3f}", median(r));
        };
        std::cout << fmt::format("{:<20} {:>11.1f}x {:>10.2f} {:>10.1f} {:>10.1f} {:>10} {:>10} {:>5}\n", run.name,
                                 median(speed), median(wall), median(sim), median(peak), ratio(drift),
                                 ratio(liveDrift), ok ? "yes" : "NO");
        const auto line = [&](const char* figure, double value, const char* unit) {
            std::cout << nlohmann::json{{"run", run.name}, {"figure", figure}, {"median", value}, {"unit", unit},
                                        {"repetitions", repetitions}, {"machine", machine}}
                             .dump()
                      << '\n';
        };
        line("sim_per_wall", median(speed), "x");
        line("wall", median(wall), "s");
        line("peak_memory", median(peak), "MB");
        if (!drift.empty()) line("rss_last_over_first", d, "ratio");
        if (!liveDrift.empty()) line("rss_live_last_over_first", median(liveDrift), "ratio");
    }
    return allOk ? 0 : 1;
}
