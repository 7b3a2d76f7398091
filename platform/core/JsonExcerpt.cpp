/*
 * Shortens JSON values and free text into one-line strings, cutting long text only where a UTF-8
 * character starts so that none is split.
 */
#include "platform/core/JsonExcerpt.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ds {

namespace {

// Backs up from `size` to the start of a UTF-8 character.
std::size_t characterBoundary(std::string_view text, std::size_t size) {
    while (size > 0 && size < text.size() && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    // If a two-byte character fills bytes 39 and 40, a size of 40 backs up to 39 and drops it
    // whole.
    return size;
}

}  // namespace

std::string jsonExcerpt(const nlohmann::json& value) {
    constexpr std::size_t kMaxText = 40;
    switch (value.type()) {
    case nlohmann::json::value_t::object:
        return value.empty() ? "an empty object" : fmt::format("an object of {} keys", value.size());
    case nlohmann::json::value_t::array:
        return value.empty() ? "an empty list" : fmt::format("a list of {}", value.size());
    case nlohmann::json::value_t::string: {
        const auto& text = value.get_ref<const std::string&>();
        // Dumping escapes quotes and line breaks; the replace handler substitutes invalid UTF-8,
        // where the default one would throw.
        if (text.size() <= kMaxText) return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        const std::string cut = text.substr(0, characterBoundary(text, kMaxText));
        // The dots follow the closing quote, which sets them apart from the string's own text.
        return nlohmann::json(cut).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "...";
    }
    default: return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

std::string oneLineMessage(std::string_view message, std::size_t limit) {
    constexpr std::string_view kEllipsis = "...";
    std::string out;
    out.reserve(std::min(message.size(), limit));
    // Swaps byte for byte and leaves bytes from 0x80 up alone, so multi-byte characters survive
    // for the boundary search.
    for (const char c : message) out += (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') ? ' ' : c;
    if (out.size() <= limit) return out;
    const std::size_t keep = limit > kEllipsis.size() ? limit - kEllipsis.size() : 0;
    // With a limit of 10, twelve ASCII characters keep 7 and gain three dots.
    out.resize(characterBoundary(out, keep));
    out += kEllipsis;
    return out;
}

}  // namespace ds
