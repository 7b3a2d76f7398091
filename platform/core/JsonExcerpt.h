#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace ds {

/// A JSON value as a message shows it: a number, true/false or null as written, a string quoted
/// and cut at 40 characters, a list or object by its size ("a list of 3", "an object of 2 keys").
/// Never walks into the value, so a deep or huge value costs nothing.
std::string jsonExcerpt(const nlohmann::json& value);

/// `message` fit for one line: line breaks and other control characters become spaces, and a
/// message longer than `limit` bytes is cut (on a character boundary) and ends in "...".
std::string oneLineMessage(std::string_view message, std::size_t limit = 300);

}  // namespace ds
