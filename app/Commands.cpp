/*
 * Turns the command line into one game run or one store operation and gives back the process exit
 * status. runCommandLine declares the options with CLI11, which writes the parsed values into its
 * local variables, then takes the branch of the subcommand that was parsed. Ahead of the game's
 * branches come the hand-off to the window binary, the log level and the check of the data folder.
 * A branch that opens a store file for writing claims its lock first and holds it in a local until
 * the work is done.
 */
#include "app/Commands.h"

#include <filesystem>
#include <ostream>

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/Arguments.h"
#include "app/CareerCommand.h"
#include "app/GameRuntime.h"
#include "app/ProcessHandOff.h"
#include "app/PrefValue.h"
#include "app/RaceCommand.h"
#include "app/ScriptRunner.h"
#include "app/WindowCommands.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/StoreLock.h"
#include "scenes/RaceContent.h"

namespace app {

namespace {

constexpr int kCheckFailed = kExitCheckFailed;

// CLI11 fills these through references while parsing; the initial values stand for options not
// given. An empty `store` means there was no --store.
struct GlobalOptions {
    std::string store;
    std::uint64_t seed = 0;
    bool developer = false;
    std::string network = "reachable";
    bool verbose = false;
};

// Looked up afresh by every command, as a program started anew would.
std::filesystem::path dataDirectory() { return scenes::RaceContent::findDataDirectory(); }

// The screenshot command passes `options.store` itself instead: this would turn an absent --store
// into the player's own file.
std::filesystem::path storePath(const GlobalOptions& options) {
    return options.store.empty() ? ds::PrefStore::defaultPath() : std::filesystem::path(options.store);
}

/// What every command that runs the game takes from the global options, with its store.
RuntimeOptions runtimeOptionsFor(const GlobalOptions& options, std::filesystem::path store) {
    RuntimeOptions runtimeOptions;
    runtimeOptions.storePath = std::move(store);
    runtimeOptions.dataDir = dataDirectory();
    runtimeOptions.seed = options.seed;
    runtimeOptions.developerMode = options.developer;
    // The dereference relies on the --network check in runCommandLine, which lets only "reachable"
    // and "none" through. A word added there must be one that Network::parse accepts too.
    runtimeOptions.network = *ds::Network::parse(options.network);
    return runtimeOptions;
}

// `prefs list` prints one entry a line: the separators inside keys and values are escaped.
std::string escapedField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        // The backslash is escaped as well, so that the two cases stay apart: a tab prints as \t,
        // a backslash followed by the letter t as \\t.
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// `args` has KEY, KIND and VALUE at the fixed places 0, 1 and 2; those an action does not take are
// empty. get and list return from the first block, and the writing actions go on to claim the
// store, change it and flush it.
int runPrefs(const GlobalOptions& options, const std::string& action, const std::vector<std::string>& args,
             std::ostream& out, std::ostream& err) {
    const std::filesystem::path path = storePath(options);
    if (action == "get" || action == "list") {
        // Reading takes no lock: a look at the store while the game runs is harmless.
        auto store = ds::PrefStore::open(path, ds::PrefStore::Access::ReadOnly);
        if (action == "list") {
            for (const ds::PrefEntry& entry : store->entries()) {
                out << escapedField(entry.key) << '\t' << prefKindName(entry.kind) << '\t'
                    << escapedField(formatPrefEntry(entry)) << '\n';
            }
            return kExitOk;
        }
        const std::string& key = args.at(0);
        for (const ds::PrefEntry& entry : store->entries()) {
            if (entry.key == key) {
                // No escapedField here: one value is the whole output, so there are no separators
                // to tell it from.
                out << formatPrefEntry(entry) << '\n';
                return kExitOk;
            }
        }
        err << fmt::format("dunestrike: no entry '{}'\n", key);
        return kCheckFailed;
    }

    std::optional<PrefValue> value;
    if (action == "set") {
        // Parsed before the store is claimed or opened, so a VALUE that does not suit its KIND
        // ends with status 2 and the store as it was.
        auto parsed = parsePrefValue(args.at(1), args.at(2));
        if (!parsed.ok()) {
            err << fmt::format("dunestrike: {}; nothing written\n", parsed.error().message);
            return kExitBadInput;
        }
        value = parsed.value();
    }
    // Declared before `store`, hence destroyed after it: the store goes away while it is still
    // claimed.
    const auto lock = claimStore(path, err);
    if (!lock) return kExitNotSaved;
    auto store = ds::PrefStore::open(path);
    if (action == "set") {
        storePrefValue(*store, args.at(0), *value);
    } else if (action == "delete") {
        // An absent key is a failed check, not a delete that worked, so a mistyped key shows in
        // the exit status. It returns ahead of the flush, with nothing changed.
        if (!store->hasKey(args.at(0))) {
            err << fmt::format("dunestrike: no entry '{}'\n", args.at(0));
            return kCheckFailed;
        }
        store->deleteKey(args.at(0));
    } else if (action == "delete-all") {
        store->deleteAll();
    }
    // The flush comes before savedStatus, which can only then tell whether the write went through.
    store->flush();
    return savedStatus(*store, kExitOk, err);
}

// The content read here is moved into the runtime, which would otherwise make its own. The order
// of the locals matters on the way out: the runner goes first, then the runtime, whose destructor
// flushes the store, and the lock last, so that flush still happens under the claim.
int runScript(const GlobalOptions& options, const std::string& file, std::ostream& out, std::ostream& err,
              bool (*stopRequested)()) {
    const RuntimeOptions runtimeOptions = runtimeOptionsFor(options, storePath(options));
    // The data first, as race and play do: a refused file stops the script before it runs.
    auto content = GameRuntime::readContent(runtimeOptions.dataDir);
    if (!content.ok()) {
        err << fmt::format("dunestrike: {}\n", content.error().message);
        return kExitBadInput;
    }
    const auto lock = claimStore(runtimeOptions.storePath, err);
    if (!lock) return kExitNotSaved;
    auto runtime = GameRuntime::create(runtimeOptions, std::move(content).value());
    if (!runtime.ok()) {
        err << fmt::format("dunestrike: {}\n", runtime.error().message);
        return kExitBadInput;
    }
    ScriptRunner runner(*runtime.value(), out, err);
    runner.setStopCheck(stopRequested);
    const int status = runner.runFile(file);
    // A script error keeps its own status instead of passing through savedStatus; the flush is
    // then left to the runtime's destructor.
    if (status == ScriptRunner::kScriptError) return status;
    runtime.value()->prefs().flush();
    return savedStatus(runtime.value()->prefs(), status, err);
}

/// The benchmark binary is built beside this one (build/<preset>/bench/); it replaces this process.
int runBench(const std::vector<std::string>& args, std::ostream& err) {
    return replaceProcess(companionBinary("DUNESTRIKE_BENCH_BINARY", "../bench/dunestrike_bench"), args, err,
                          "build the dunestrike_bench target");
}

}  // namespace

int runCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err, bool (*stopRequested)(),
                   WindowCommands& window) {
    CLI::App cli{"Dunestrike: a car-racing game. Without a subcommand it plays in a window when there is a display."};
    cli.name("dunestrike");
    cli.set_version_flag("--version", std::string("dunestrike ") + DUNESTRIKE_VERSION);
    // Zero subcommands are allowed for the plain `dunestrike` that opens a window. Without a
    // display that case is turned down at the end of the function.
    cli.require_subcommand(0, 1);

    // CLI11 keeps references to the variables bound to options here and below, so they must stay
    // alive and in place until cli.parse has returned.
    GlobalOptions options;
    cli.add_option("--store", options.store, "preference store file (default: the user's data folder)");
    cli.add_option("--seed", options.seed, "seed of the random generator, to reproduce a run")->check(unsignedNumber());
    cli.add_flag("--dev", options.developer, "developer keys: H erases all saved data, E adds a million coins");
    cli.add_option("--network", options.network, "network reachability at start")
        ->check(CLI::IsMember({"reachable", "none"}));
    cli.add_flag("--verbose", options.verbose, "echo the game's log to stderr");

    // prefs
    CLI::App* prefs = cli.add_subcommand("prefs", "inspect and edit the saved preferences");
    // Fallthrough lets a global option stand after the subcommand, as in `dunestrike prefs list
    // --store FILE`. An option climbs one level at a time, so the actions under prefs need it as
    // well and get it in the loop below.
    prefs->fallthrough();
    prefs->require_subcommand(1);
    std::string action;
    // Sized once, up front: the options below are bound to single elements, and growing the vector
    // would leave those references dangling. get, set and delete share element 0 for KEY, as only
    // one of them is parsed in a run.
    std::vector<std::string> args(3);
    CLI::App* get = prefs->add_subcommand("get", "print a value");
    get->add_option("KEY", args[0])->required();
    CLI::App* set = prefs->add_subcommand("set", "write a value");
    set->add_option("KEY", args[0])->required();
    set->add_option("KIND", args[1], "int, float or text")->required()->check(CLI::IsMember({"int", "float", "text"}));
    set->add_option("VALUE", args[2])->required();
    prefs->add_subcommand("list", "print every entry as KEY<TAB>KIND<TAB>VALUE, sorted by key");
    CLI::App* remove = prefs->add_subcommand("delete", "remove one entry");
    remove->add_option("KEY", args[0])->required();
    prefs->add_subcommand("delete-all", "remove every entry");
    // The filter that accepts everything lists the declared subcommands; without one, CLI11 lists
    // those already parsed, none at this point. The loop must follow the last add_subcommand on
    // prefs, or that action would leave `action` empty.
    for (CLI::App* sub : prefs->get_subcommands([](CLI::App*) { return true; })) {
        sub->fallthrough();
        const std::string name = sub->get_name();
        // Runs inside cli.parse, so `action` is set by the time runPrefs is called. `name` is
        // captured by value because it ends with this turn of the loop.
        sub->callback([&action, name] { action = name; });
    }

    // script
    CLI::App* script = cli.add_subcommand("script", "run a script of player actions and expectations headless");
    script->fallthrough();
    std::string scriptFile;
    script->add_option("FILE", scriptFile)->required()->check(readableFile());

    // race
    CLI::App* race = cli.add_subcommand("race", "race one level headless, driven by the autopilot (or left idle)");
    race->fallthrough();
    RaceOptions raceOptions;
    addRaceOptions(*race, raceOptions);

    // career
    CLI::App* careerCommand = cli.add_subcommand("career", "play the whole game headless, from the store's progress");
    careerCommand->fallthrough();
    CareerOptions careerOptions;
    addCareerOptions(*careerCommand, careerOptions);

    // play, screenshot, track
    const WindowCommands::Subcommands windowed = window.addTo(cli);
    CLI::App* play = windowed.play;
    CLI::App* screenshot = windowed.screenshot;

    // bench
    CLI::App* bench = cli.add_subcommand("bench", "run the benchmarks (Google Benchmark options pass through)");
    // Together these two end parsing at the first word bench does not know and keep it and all
    // that follows for remaining(). There is no fallthrough here, so such words are not tried as
    // global options.
    bench->allow_extras();
    bench->prefix_command();

    // CLI11 reports help and version requests as exceptions too. Success derives from ParseError,
    // so its handler has to come first, or --help would end as bad input.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // --help (of the command or a subcommand) and --version.
        return cli.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        std::string message = e.what();
        // A message from CLI11 may span lines, while an error here is promised as a single line.
        std::replace(message.begin(), message.end(), '\n', ' ');
        // With the subcommand optional (a window by default), a mistyped one reads as an extra argument.
        if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr && cli.get_subcommands().empty()) {
            message = "unknown subcommand: " + message;
        }
        err << "dunestrike: " << message << " (see --help)\n";
        return kExitBadInput;
    }

    // The display is asked about only when no subcommand was given.
    const bool playsByDefault = cli.get_subcommands().empty() && displayAvailable();
    // The whole command line is passed on, so the window binary parses the same words again,
    // global options included. With runHere() true the window commands carry on to their branches
    // below.
    if (!window.runHere() && (play->parsed() || screenshot->parsed() || windowed.track->parsed() || playsByDefault)) {
        // Before anything is claimed: the store's lock is the window binary's to take.
        return window.handOff(argc, argv, err);
    }
    ds::Log::setEchoLevel(options.verbose ? ds::LogLevel::Info : ds::LogLevel::Warning);
    if (prefs->parsed()) return runPrefs(options, action, args, out, err);
    const bool runsGame = script->parsed() || race->parsed() || careerCommand->parsed() || screenshot->parsed() ||
                          play->parsed() || playsByDefault;
    // prefs has already returned, and bench and track go on without this check. It comes before
    // the store is claimed, so a refused data folder leaves the store alone.
    if (runsGame) {
        if (ds::Status data = checkDataFolder(dataDirectory()); !data.ok()) {
            err << fmt::format("dunestrike: {}\n", data.error().message);
            return kExitBadInput;
        }
    }
    if (script->parsed()) return runScript(options, scriptFile, out, err, stopRequested);
    if (race->parsed()) {
        const RuntimeOptions runtimeOptions = runtimeOptionsFor(options, storePath(options));
        const auto lock = claimStore(runtimeOptions.storePath, err);
        if (!lock) return kExitNotSaved;
        return runRace(runtimeOptions, raceOptions, out, err, stopRequested);
    }
    if (careerCommand->parsed()) {
        const RuntimeOptions runtimeOptions = runtimeOptionsFor(options, storePath(options));
        // Stays in scope until runCareer has returned, so the store is claimed for the whole
        // career.
        const auto lock = claimStore(runtimeOptions.storePath, err);
        if (!lock) return kExitNotSaved;
        return runCareer(runtimeOptions, careerOptions, out, err, stopRequested);
    }
    if (bench->parsed()) return runBench(bench->remaining(), err);
    if (windowed.track->parsed()) return window.track(out, err);
    if (screenshot->parsed()) {
        // A picture never touches the player's saves: a fresh store in memory unless --store names one.
        const RuntimeOptions runtimeOptions = runtimeOptionsFor(options, options.store);
        std::optional<std::shared_ptr<ds::StoreLock>> lock;
        // An empty path claims nothing and is no failure, so the result of the claim is tested
        // only when there is a path. `lock` is declared outside the condition to last through the
        // screenshot.
        if (!runtimeOptions.storePath.empty() && !(lock = claimStore(runtimeOptions.storePath, err))) {
            return kExitNotSaved;
        }
        return window.screenshot(runtimeOptions, out, err);
    }
    if (play->parsed() || playsByDefault) {
        const RuntimeOptions runtimeOptions = runtimeOptionsFor(options, storePath(options));
        const auto lock = claimStore(runtimeOptions.storePath, err);
        if (!lock) return kExitNotSaved;
        return window.play(runtimeOptions, out, err, stopRequested);
    }
    // Reached only with no subcommand and no display, since each parsed subcommand has returned
    // above.
    err << "dunestrike: a subcommand is required when there is no display to play on (see --help)\n";
    return kExitBadInput;
}

}  // namespace app
