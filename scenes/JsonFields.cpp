#include "scenes/JsonFields.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace scenes {

JsonFields::JsonFields(const nlohmann::json& object, std::string file, std::string path)
    : m_object(object), m_file(std::move(file)), m_path(std::move(path)) {}

std::string JsonFields::where(std::string_view key) const {
    return m_path.empty() ? std::string(key) : fmt::format("{}.{}", m_path, key);
}

void JsonFields::fail(std::string message) {
    if (m_error.empty()) m_error = std::move(message);
}

bool JsonFields::isObject() {
    if (m_object.is_object()) return true;
    fail(fmt::format("{}: {}: expected an object, got {}", m_file, m_path.empty() ? "(top)" : m_path, m_object.dump()));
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
        fail(fmt::format("{}: {}: expected a number, got {}", m_file, where(key), value->dump()));
        return;
    }
    out = value->get<float>();
}

void JsonFields::integer(std::string_view key, std::int32_t& out, bool required) {
    const nlohmann::json* value = find(key, required);
    if (value == nullptr) return;
    if (!value->is_number_integer()) {
        fail(fmt::format("{}: {}: expected an integer, got {}", m_file, where(key), value->dump()));
        return;
    }
    out = value->get<std::int32_t>();
}

void JsonFields::boolean(std::string_view key, bool& out, bool required) {
    const nlohmann::json* value = find(key, required);
    if (value == nullptr) return;
    if (!value->is_boolean()) {
        fail(fmt::format("{}: {}: expected true or false, got {}", m_file, where(key), value->dump()));
        return;
    }
    out = value->get<bool>();
}

void JsonFields::text(std::string_view key, std::string& out, bool required) {
    const nlohmann::json* value = find(key, required);
    if (value == nullptr) return;
    if (!value->is_string()) {
        fail(fmt::format("{}: {}: expected a string, got {}", m_file, where(key), value->dump()));
        return;
    }
    out = value->get<std::string>();
}

void JsonFields::vector3(std::string_view key, ds::Vec3& out, bool required) {
    const nlohmann::json* value = find(key, required);
    if (value == nullptr) return;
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
    out.clear();
    for (const nlohmann::json& v : *value) out.push_back(v.get<float>());
}

const nlohmann::json* JsonFields::child(std::string_view key, bool required) { return find(key, required); }

void JsonFields::check(bool ok, std::string_view key, std::string_view rule, const std::string& actual) {
    if (!ok) fail(fmt::format("{}: {}: must be {}, got {}", m_file, where(key), rule, actual));
}

ds::Status JsonFields::finish() {
    if (!m_error.empty()) return ds::Error{m_error};
    if (m_object.is_object()) {
        for (auto it = m_object.begin(); it != m_object.end(); ++it) {
            if (std::find(m_seen.begin(), m_seen.end(), it.key()) == m_seen.end()) {
                return ds::Error{fmt::format("{}: {}: unknown key '{}'", m_file, m_path.empty() ? "(top)" : m_path,
                                             it.key())};
            }
        }
    }
    return ds::okStatus();
}

ds::Result<nlohmann::json> JsonFields::readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return ds::Error{fmt::format("{}: cannot read the file", file.string())};
    std::stringstream content;
    content << in.rdbuf();
    nlohmann::json parsed = nlohmann::json::parse(content.str(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return ds::Error{fmt::format("{}: not valid JSON", file.string())};
    return parsed;
}

}  // namespace scenes
