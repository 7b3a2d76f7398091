/*
 * Reads typed values out of one JSON object and keeps the first thing found wrong with it. The
 * readers look a key up through find, which also notes it as known, and write their output only
 * once the value is accepted; check adds the caller's own rules. An error does not stop the
 * reading: fail stores the first, and finish, called after the last read, returns it or refuses a
 * key nobody asked for. The static readFile and parseText come earlier: they bound size and
 * nesting, then parse.
 */
#include "scenes/JsonFields.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <fstream>

#include <fmt/format.h>

#include "platform/core/JsonExcerpt.h"

namespace scenes {

// Keeps a reference to the object, so the parsed document must outlive this reader.
JsonFields::JsonFields(const nlohmann::json& object, std::string file, std::string path)
    : m_object(object), m_file(std::move(file)), m_path(std::move(path)) {}

// Path "ground.dust" and key "opacity" give "ground.dust.opacity"; an empty path, the top level,
// gives the key alone.
std::string JsonFields::where(std::string_view key) const {
    return m_path.empty() ? std::string(key) : fmt::format("{}.{}", m_path, key);
}

void JsonFields::fail(std::string message) {
    // The first error stays, so a later check on a value that could not be read does not hide the
    // real cause.
    if (m_error.empty()) m_error = ds::oneLineMessage(message, kMaxMessage);
}

// Call this before reading fields: find returns nullptr for a value that is not an object, without
// recording an error.
bool JsonFields::isObject() {
    if (m_object.is_object()) return true;
    fail(fmt::format("{}: {}: expected an object, got {}", m_file, m_path.empty() ? "(top)" : m_path,
                     ds::jsonExcerpt(m_object)));
    return false;
}

const nlohmann::json* JsonFields::find(std::string_view key, bool required) {
    m_seen.emplace_back(key);
    if (!m_object.is_object()) return nullptr;
    const auto it = m_object.find(key);
    if (it == m_object.end()) {
        if (required) fail(fmt::format("{}: {}: missing", m_file, where(key)));
        return nullptr;
    }
    return &*it;
}

void JsonFields::number(std::string_view key, float& out, bool required) {
    const nlohmann::json* value = find(key, required);
    if (value == nullptr) return;
    if (!value->is_number()) {
        fail(fmt::format("{}: {}: expected a number, got {}", m_file, where(key), ds::jsonExcerpt(*value)));
        return;
    }
    const double number = value->get<double>();
    // Beyond float's range the conversion is undefined; no setting of the game needs such a number.
    if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        fail(fmt::format("{}: {}: must be a number within ±3.4e38, got {}", m_file, where(key), ds::jsonExcerpt(*value)));
        return;
    }
    out = static_cast<float>(number);
}

void JsonFields::integer(std::string_view key, std::int32_t& out, bool required) {
    const nlohmann::json* value = find(key, required);
    if (value == nullptr) return;
    // The parser stores 5.0 as a floating-point number, so it is refused here although its value
    // is whole.
    if (!value->is_number_integer()) {
        fail(fmt::format("{}: {}: expected an integer, got {}", m_file, where(key), ds::jsonExcerpt(*value)));
        return;
    }
    // The parser stores non-negative integers as unsigned. Read as signed, 18446744073709551615
    // would become -1 and pass, so these are compared unsigned against 2147483647.
    const bool fits = value->is_number_unsigned()
                          ? value->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                          : value->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                value->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
    if (!fits) {
        fail(fmt::format("{}: {}: must be a 32-bit integer, got {}", m_file, where(key), ds::jsonExcerpt(*value)));
        return;
    }
    out = value->get<std::int32_t>();
}

void JsonFields::boolean(std::string_view key, bool& out, bool required) {
    const nlohmann::json* value = find(key, required);
    if (value == nullptr) return;
    if (!value->is_boolean()) {
        fail(fmt::format("{}: {}: expected true or false, got {}", m_file, where(key), ds::jsonExcerpt(*value)));
        return;
    }
    out = value->get<bool>();
}

void JsonFields::text(std::string_view key, std::string& out, bool required) {
    const nlohmann::json* value = find(key, required);
    if (value == nullptr) return;
    if (!value->is_string()) {
        fail(fmt::format("{}: {}: expected a string, got {}", m_file, where(key), ds::jsonExcerpt(*value)));
        return;
    }
    out = value->get<std::string>();
}

void JsonFields::vector3(std::string_view key, ds::Vec3& out, bool required) {
    const nlohmann::json* value = find(key, required);
    if (value == nullptr) return;
    // The array test comes first because indexing by number needs an array, and the size test
    // keeps the three indexes inside it.
    if (!value->is_array() || value->size() != 3 || !(*value)[0].is_number() || !(*value)[1].is_number() ||
        !(*value)[2].is_number()) {
        fail(fmt::format("{}: {}: expected [x, y, z], got {}", m_file, where(key), value->dump()));
        return;
    }
    out = {(*value)[0].get<float>(), (*value)[1].get<float>(), (*value)[2].get<float>()};
}

void JsonFields::numbers(std::string_view key, std::vector<float>& out, bool required) {
    const nlohmann::json* value = find(key, required);
    if (value == nullptr) return;
    const bool allNumbers =
        value->is_array() && std::all_of(value->begin(), value->end(), [](const nlohmann::json& v) { return v.is_number(); });
    if (!allNumbers) {
        fail(fmt::format("{}: {}: expected a list of numbers, got {}", m_file, where(key), value->dump()));
        return;
    }
    // Reached once the whole list is accepted, so a refused list leaves out untouched. An empty
    // list is accepted and empties it.
    out.clear();
    for (const nlohmann::json& v : *value) out.push_back(v.get<float>());
}

// Marks the key as known but does not judge the value's type; that is up to the caller.
const nlohmann::json* JsonFields::child(std::string_view key, bool required) { return find(key, required); }

void JsonFields::check(bool ok, std::string_view key, std::string_view rule, const std::string& actual) {
    if (!ok) fail(fmt::format("{}: {}: must be {}, got {}", m_file, where(key), rule, actual));
}

ds::Status JsonFields::finish() {
    if (!m_error.empty()) return ds::Error{m_error};
    if (m_object.is_object()) {
        for (auto it = m_object.begin(); it != m_object.end(); ++it) {
            // If the object holds "grip" and "gripp" and only "grip" was read, "gripp" is refused.
            // A read made after finish would come too late to make its key known.
            if (std::find(m_seen.begin(), m_seen.end(), it.key()) == m_seen.end()) {
                return lineError(fmt::format("{}: {}: unknown key '{}'", m_file, m_path.empty() ? "(top)" : m_path,
                                             ds::oneLineMessage(it.key(), 60)));
            }
        }
    }
    return ds::okStatus();
}

ds::Error JsonFields::lineError(std::string_view message) { return ds::Error{ds::oneLineMessage(message, kMaxMessage)}; }

namespace {

/// Where the text nests lists and objects deeper than `maxDepth`: the line, or 0 when it does not.
/// Done on the text, before the parser builds (and a message would print) anything that deep.
std::size_t lineTooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    // Counting from 1 leaves 0 free to mean "not too deep".
    std::size_t line = 1;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so an escaped quote does not end the string and
                // brackets after it are still ignored.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Incremented before the comparison: with maxDepth 64 the 64th level passes and the
            // 65th returns its line.
            if (++depth > maxDepth) return line;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

}  // namespace

ds::Result<nlohmann::json> JsonFields::parseText(std::string_view text, std::string_view name) {
    if (text.size() > kMaxFileBytes) {
        return lineError(fmt::format("{}: {} bytes, more than the {} a data file may hold", name, text.size(), kMaxFileBytes));
    }
    if (const std::size_t line = lineTooDeep(text, kMaxDepth); line != 0) {
        return lineError(fmt::format("{}: line {}: lists and objects nested deeper than {}", name, line, kMaxDepth));
    }
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error comes back as a discarded value.
    if (parsed.is_discarded()) return lineError(fmt::format("{}: not valid JSON", name));
    return parsed;
}

ds::Result<nlohmann::json> JsonFields::readFile(const std::filesystem::path& file) {
    std::error_code error;
    // The error_code form does not throw; a path that cannot be examined counts as no folder and
    // is left to the open below.
    if (std::filesystem::is_directory(file, error)) return lineError(fmt::format("{}: a folder, not a file", file.string()));
    std::ifstream in(file, std::ios::binary);
    if (!in) return lineError(fmt::format("{}: cannot read the file", file.string()));
    // In pieces, stopping one piece past the bound: a longer file is refused without being held whole.
    std::string content;
    char piece[65536];
    // The last, short read fails but still delivers bytes, hence the gcount test. A file of 70000
    // bytes arrives as 65536 and then 4464.
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        content.append(piece, static_cast<std::size_t>(in.gcount()));
        if (content.size() > kMaxFileBytes) {
            return lineError(fmt::format("{}: more than the {} bytes a data file may hold", file.string(), kMaxFileBytes));
        }
    }
    // The loop also ends on a read error, and badbit tells that apart from the end of the file.
    if (in.bad()) return lineError(fmt::format("{}: cannot read the file", file.string()));
    return parseText(content, file.string());
}

}  // namespace scenes
