#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace scenes {

/// Reads one JSON object of a data file key by key, naming the file and JSON path in every
/// message; `finish` refuses keys nobody asked for, so a typo in a tuning file is an error.
///
/// Every data file (maps, tracks, scene settings, cars) comes in through `readFile`, which holds
/// the bounds all of them share, so a hostile or broken file is refused before it can cost memory
/// or time. Every message is one line of at most kMaxMessage characters that starts with the file
/// and the field.
class JsonFields {
public:
    static constexpr std::size_t kMaxFileBytes = 4u << 20;
    /// Lists and objects inside one another.
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxMessage = 300;

    JsonFields(const nlohmann::json& object, std::string file, std::string path);

    /// False (with the error kept) when the value is not an object.
    bool isObject();
    void number(std::string_view key, float& out, bool required = false);
    void integer(std::string_view key, std::int32_t& out, bool required = false);
    void boolean(std::string_view key, bool& out, bool required = false);
    void text(std::string_view key, std::string& out, bool required = false);
    /// [x, y, z].
    void vector3(std::string_view key, ds::Vec3& out, bool required = false);
    /// A list of numbers.
    void numbers(std::string_view key, std::vector<float>& out, bool required = false);
    /// A value left to the caller (nested objects and lists); nullptr when absent.
    const nlohmann::json* child(std::string_view key, bool required = false);
    /// A range check on a value already read.
    void check(bool ok, std::string_view key, std::string_view rule, const std::string& actual);

    std::string where(std::string_view key) const;
    const std::string& file() const { return m_file; }
    /// The first error, or the unknown-key error.
    ds::Status finish();
    bool failed() const { return !m_error.empty(); }

    /// Reads a whole file as JSON (the parser's one call site), refusing a file over kMaxFileBytes
    /// or nested deeper than kMaxDepth.
    static ds::Result<nlohmann::json> readFile(const std::filesystem::path& file);
    /// `text` parsed as the file `name` would be.
    static ds::Result<nlohmann::json> parseText(std::string_view text, std::string_view name);
    /// A loader's error as it leaves for the player: one line, at most kMaxMessage characters.
    static ds::Error lineError(std::string_view message);

private:
    const nlohmann::json* find(std::string_view key, bool required);
    void fail(std::string message);

    const nlohmann::json& m_object;
    std::string m_file;
    std::string m_path;
    std::vector<std::string> m_seen;
    std::string m_error;
};

}  // namespace scenes
