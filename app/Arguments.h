#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "platform/core/Result.h"

namespace ds {
class PrefStore;
class StoreLock;
}  // namespace ds

namespace app {

/// Exit statuses every command shares (a command adds its own: `race` 1 failed and 3 timeout).
constexpr int kExitOk = 0;
constexpr int kExitCheckFailed = 1;
constexpr int kExitBadInput = 2;
/// The command was asked to save and could not: the store could only be read, a write failed
/// (a full disk), or another copy of the game holds the store. Wins over 0, 1 and 3.
constexpr int kExitNotSaved = 4;

// --- Option checks: each gives a one-line reason, so a refused argument is exit 2 and one line. ---

/// A decimal number within [min, max]: no NaN, no infinity, no hexadecimal, nothing after it.
CLI::Validator finiteNumber(double min, double max);
/// A whole number 0..2^64-1 in decimal digits (no sign).
CLI::Validator unsignedNumber();
/// An existing regular file this process can open for reading.
CLI::Validator readableFile();
/// A file to write: it need not exist, but it is no folder and its folder exists.
CLI::Validator outputFile();

/// `text` as a decimal number within [min, max], or why not.
ds::Result<double> parseFiniteNumber(std::string_view text, double min, double max);
/// `text` as a whole number 0..2^64-1, or why not.
ds::Result<std::uint64_t> parseUnsigned(std::string_view text);
/// The game's data folder is a readable folder, or why not.
ds::Status checkDataFolder(const std::filesystem::path& folder);

// --- Saving ---

/// Takes the store's lock for a command that saves, held while the result lives. Nothing (and
/// one line on `err`) when another copy of the game is using the store: the command must then stop
/// with kExitNotSaved before it runs. A store the lock cannot be made for is not refused here: it
/// opens read-only and the command reports "not saved" at its end.
std::optional<std::shared_ptr<ds::StoreLock>> claimStore(const std::filesystem::path& store, std::ostream& err);

/// The exit status of a command that was asked to save into `store`: `status` when everything it
/// wrote is in the file, else kExitNotSaved with one line on `err` saying why.
int savedStatus(const ds::PrefStore& store, int status, std::ostream& err);

}  // namespace app
