/*
 * Turns a text settings file into typed fields while also holding the raw lines, so that a later
 * write can put back what it did not understand. Loading fills both views, and they part ways
 * afterwards: changing a setting edits only the raw lines, not the typed fields, and nothing
 * reaches the disk until the save. A save without an earlier change does nothing and succeeds. The
 * key bindings and the dead zone take effect only once they are pushed into the input object.
 */
#include "app/window/PlayConfig.h"

#include <charconv>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "app/window/ScreenshotCommand.h"
#include "platform/input/Input.h"

namespace app {

namespace {

std::string trim(std::string_view text) {
    // '\r' counts as blank, so a file with CRLF line ends yields the same keys and values.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

/// The line without its comment, split at the first '='; nothing for blank and comment lines.
struct Entry {
    std::string key;
    std::string value;
    bool hasEquals = false;
};
// The '#' is cut first, so a value can never contain one. Only the first '=' splits: "a = b = c"
// gives key "a" and value "b = c". Without an '=' the whole text becomes the key, and hasEquals
// lets the caller tell that from an empty value.
std::optional<Entry> parseLine(std::string_view line) {
    const std::string content = trim(line.substr(0, line.find('#')));
    if (content.empty()) return std::nullopt;
    Entry entry;
    const auto equals = content.find('=');
    entry.hasEquals = equals != std::string::npos;
    entry.key = trim(std::string_view(content).substr(0, equals));
    if (entry.hasEquals) entry.value = trim(std::string_view(content).substr(equals + 1));
    return entry;
}

// Matching is case-sensitive: "True" is not accepted.
std::optional<bool> parseBool(const std::string& text) {
    if (text == "true" || text == "1" || text == "on" || text == "yes") return true;
    if (text == "false" || text == "0" || text == "off" || text == "no") return false;
    return std::nullopt;
}

std::optional<float> parseFloat(const std::string& text) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "0.19x" is refused instead of being read as 0.19; empty
    // text is an error too.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "W, Up" is cut at index 1 into "W", then " Up" is trimmed to "Up". Empty names are skipped, so
// "W," gives one key and empty text gives an empty list, which is a valid result and differs from
// nullopt. On an unknown name, `bad` receives it and the whole list is dropped.
std::optional<std::vector<ds::Key>> parseKeys(const std::string& text, std::string& bad) {
    std::vector<ds::Key> keys;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const std::string name = trim(std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!name.empty()) {
            const auto key = ds::keyFromName(name);
            if (!key) {
                bad = name;
                return std::nullopt;
            }
            keys.push_back(*key);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return keys;
}

}  // namespace

PlayConfig PlayConfig::load(const std::filesystem::path& path, std::vector<std::string>& warnings) {
    PlayConfig config;
    config.m_path = path;
    std::ifstream file(path);
    // The path is already stored, so a later set and save can create the file.
    if (!file) return config;
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        // Kept before parsing, so comments, blank lines and rejected lines survive a save.
        config.m_lines.push_back(line);
        ++number;
        const auto entry = parseLine(line);
        if (!entry) continue;
        const auto warn = [&](const std::string& what) {
            warnings.push_back(fmt::format("{}:{}: {}", path.string(), number, what));
        };
        if (!entry->hasEquals) {
            warn(fmt::format("expected 'key = value', got '{}'; line ignored", trim(line)));
            continue;
        }
        const std::string& key = entry->key;
        const std::string& value = entry->value;
        if (key == "window") {
            auto size = parseWindowSize(value);
            if (size.ok()) {
                config.width = size.value().first;
                config.height = size.value().second;
            } else {
                // A repeated key overrides the earlier one, but a bad repeat leaves it: after
                // "window = 800x600", a malformed window line reports and keeps 800x600.
                warn(fmt::format("window: {}; using {}x{}", size.error().message, config.width, config.height));
            }
        } else if (key == "fullscreen" || key == "vsync") {
            bool& target = key == "fullscreen" ? config.fullscreen : config.vsync;
            if (const auto flag = parseBool(value)) {
                target = *flag;
            } else {
                warn(fmt::format("{}: expected true or false, got '{}'; using {}", key, value, target));
            }
        } else if (key == "deadzone") {
            const auto zone = parseFloat(value);
            // Both comparisons are false for NaN, so "nan" is refused here although it parses as a
            // float.
            if (zone && *zone >= 0.0f && *zone <= 0.95f) {
                config.deadZone = *zone;
            } else {
                warn(fmt::format("deadzone: expected a number from 0 to 0.95, got '{}'; using {}", value, config.deadZone));
            }
        } else if (key == "quality") {
            if (const auto level = ds::parseRenderQuality(value)) {
                config.quality = *level;
            } else {
                warn(fmt::format("quality: expected low, medium or high, got '{}'; using {}", value,
                                 ds::renderQualityName(config.quality)));
            }
        } else if (key.starts_with("key.")) {
            const auto action = ds::actionFromName(std::string_view(key).substr(4));
            std::string bad;
            if (!action) {
                warn(fmt::format("unknown action '{}'; line ignored", key.substr(4)));
            } else if (auto keys = parseKeys(value, bad)) {
                // A repeated action replaces the earlier list; the two are not merged.
                config.bindings[static_cast<std::size_t>(*action)] = std::move(*keys);
            } else {
                warn(fmt::format("{}: unknown key '{}'; keeping the default keys", key, bad));
            }
        } else {
            warn(fmt::format("unknown setting '{}'; line ignored", key));
        }
    }
    return config;
}

void PlayConfig::set(const std::string& key, const std::string& value) {
    const std::string line = fmt::format("{} = {}", key, value);
    m_changed = true;
    // The last line for the key is the one that counted when reading: replace that one.
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
        // Uses the same parser as load, so a commented-out "# window = ..." is passed over. The
        // matched line is replaced whole, including any trailing comment.
        const auto entry = parseLine(*it);
        if (entry && entry->hasEquals && entry->key == key) {
            *it = line;
            return;
        }
    }
    m_lines.push_back(line);
}

ds::Status PlayConfig::save() const {
    if (!m_changed) return ds::okStatus();
    if (m_path.empty()) return ds::Error{"no settings file to write"};
    // Through a temporary file, so a failed write never leaves half a file.
    std::filesystem::path temporary = m_path;
    // The temporary file sits in the same folder, which keeps the rename within one file system.
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& line : m_lines) out << line << '\n';
        // Pushes buffered data out so that a write error shows in the stream state tested next.
        // The enclosing block then closes the file before it is renamed.
        out.flush();
        if (!out) return ds::Error{fmt::format("{}: cannot write", temporary.string())};
    }
    std::error_code error;
    std::filesystem::rename(temporary, m_path, error);
    if (error) return ds::Error{fmt::format("{}: cannot replace: {}", m_path.string(), error.message())};
    return ds::okStatus();
}

void PlayConfig::applyTo(ds::Input& input) const {
    input.setStickDeadZone(deadZone);
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        // Actions without a list are skipped and keep the bindings the input already has.
        if (bindings[i]) input.setBinding(static_cast<ds::InputAction>(i), *bindings[i]);
    }
}

}  // namespace app
