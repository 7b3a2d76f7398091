/*
 * Checks command-line values and paths before a command uses them, and settles the exit status of
 * commands that save. The number parsers give either a value or a one-line reason; the validators
 * wrap them and turn success into the empty string that CLI11 reads as accepted. A saving command
 * takes its lock from claimStore first, keeps it while it runs, and passes its outcome through
 * savedStatus last.
 */
#include "app/Arguments.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <ostream>
#include <system_error>

#include <fmt/format.h>

#include "platform/prefs/PrefStore.h"
#include "platform/prefs/StoreLock.h"

namespace fs = std::filesystem;

namespace app {

namespace {

// A value echoed in a message stays short and printable, whatever was typed.
std::string shown(std::string_view text) {
    constexpr std::size_t kMax = 40;
    std::string out;
    for (const char c : text.substr(0, kMax)) out += (c >= ' ' && c != '\x7f') ? c : '?';
    if (text.size() > kMax) out += "...";
    return out;
}

}  // namespace

ds::Result<double> parseFiniteNumber(std::string_view text, double min, double max) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // from_chars accepts "inf" and "nan", so isfinite has to refuse them. The end test refuses
    // leftovers: "0x10" parses as 0 and stops at the x. Empty text and "1e999" come back as
    // errors.
    if (error != std::errc{} || stop != end || !std::isfinite(value)) {
        return ds::Error{fmt::format("expected a number from {} to {}, got '{}'", min, max, shown(text))};
    }
    if (value < min || value > max) {
        return ds::Error{fmt::format("expected a number from {} to {}, got {}", min, max, shown(text))};
    }
    return value;
}

ds::Result<std::uint64_t> parseUnsigned(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The empty test must come before front(), which is undefined on an empty view.
    // 18446744073709551616 is reported as out of range by from_chars instead of wrapping to 0.
    if (text.empty() || text.front() < '0' || text.front() > '9' || error != std::errc{} || stop != end) {
        return ds::Error{fmt::format("expected a whole number from 0 to 18446744073709551615, got '{}'", shown(text))};
    }
    return value;
}

CLI::Validator finiteNumber(double min, double max) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            // The parsed value is dropped and the text left as typed; CLI11 converts it for the
            // option itself.
            auto parsed = parseFiniteNumber(text, min, max);
            return parsed.ok() ? std::string() : parsed.error().message;
        },
        fmt::format("NUMBER in [{} - {}]", min, max));
}

CLI::Validator unsignedNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            auto parsed = parseUnsigned(text);
            return parsed.ok() ? std::string() : parsed.error().message;
        },
        "UINT64");
}

CLI::Validator readableFile() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::error_code ec;
            const fs::file_status status = fs::status(text, ec);
            if (!fs::exists(status)) return fmt::format("no file {}", shown(text));
            if (fs::is_directory(status)) return fmt::format("{} is a folder, not a file", shown(text));
            if (!fs::is_regular_file(status)) return fmt::format("{} is not a regular file", shown(text));
            // Opening the file is the real test of read permission, which the status above does
            // not give.
            if (!std::ifstream(text, std::ios::binary)) return fmt::format("cannot read {}", shown(text));
            return {};
        },
        "FILE");
}

CLI::Validator outputFile() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text.empty()) return "expected a file name";
            std::error_code ec;
            const fs::path path(text);
            if (fs::is_directory(path, ec)) return fmt::format("{} is a folder, not a file", shown(text));
            const fs::path folder = path.parent_path();
            // A bare name such as "out.json" has an empty parent path and means the current
            // folder, so there is no folder to check.
            if (!folder.empty() && !fs::is_directory(folder, ec)) {
                return fmt::format("no folder {} to write into", shown(folder.string()));
            }
            return {};
        },
        "FILE");
}

ds::Status checkDataFolder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return ds::Error{fmt::format("no data folder {}", folder.string())};
    if (!fs::is_directory(folder, ec)) return ds::Error{fmt::format("the data folder {} is not a folder", folder.string())};
    // Listing a folder can be refused even when it exists, so an iterator is opened just to get
    // that error.
    fs::directory_iterator probe(folder, ec);
    if (ec) return ds::Error{fmt::format("cannot read the data folder {} ({})", folder.string(), ec.message())};
    return ds::okStatus();
}

std::optional<std::shared_ptr<ds::StoreLock>> claimStore(const fs::path& store, std::ostream& err) {
    ds::StoreLock::Refusal refusal;
    std::shared_ptr<ds::StoreLock> lock = ds::StoreLock::acquire(store, &refusal);
    // Other refusals fall through and return an optional that holds a null pointer. Callers must
    // test the optional itself to learn whether to stop, not the pointer inside it.
    if (!lock && refusal.failure == ds::StoreLock::Failure::InUse) {
        err << fmt::format("dunestrike: not started: {}; close it first\n", refusal.message);
        return std::nullopt;
    }
    return lock;
}

int savedStatus(const ds::PrefStore& store, int status, std::ostream& err) {
    if (!store.changesNotSaved()) return status;
    // The store's own reason comes first; without one, the file's path and the last write error
    // are given.
    const std::string why = !store.notSavedReason().empty() ? store.notSavedReason()
                                                            : fmt::format("{}: {}", store.file().string(), store.lastWriteError());
    err << fmt::format("dunestrike: not saved: {}\n", why);
    return kExitNotSaved;
}

}  // namespace app
