/*
 * Turns each event into a line of JSON and appends it through a stream kept open between events.
 * logEvent opens the stream on demand; when opening or writing fails, reportFailure drops it, so
 * the next event starts with a fresh open. m_failing follows the latest attempt, while m_reported
 * stays set once an error is logged.
 */
#include "platform/sdk/JsonLinesAnalytics.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/DeviceClock.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace ds {

void JsonLinesAnalytics::FileCloser::operator()(std::FILE* file) const { std::fclose(file); }

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, const DeviceClock* clock)
    : m_file(std::move(file)), m_clock(clock) {
    if (m_file.empty()) Log::info("analytics: no file for the events; they are not kept");
}

JsonLinesAnalytics::~JsonLinesAnalytics() = default;

std::filesystem::path JsonLinesAnalytics::besideStore(const PrefStore& store) {
    // Without this check the result would be the bare file name, a path in the working directory.
    if (store.file().empty()) return {};
    return store.file().parent_path() / kFileName;
}

void JsonLinesAnalytics::reportFailure(const std::string& reason) {
    m_failing = true;
    m_stream.reset();  // reopened by the next event
    if (m_reported) return;
    m_reported = true;
    Log::error("analytics: cannot write {}: {}; events are not saved", m_file.string(), reason);
}

void JsonLinesAnalytics::logEvent(std::string_view event, std::string_view parameter, std::int64_t value) {
    if (m_file.empty()) return;
    if (!m_stream) {
        std::error_code error;
        if (m_file.has_parent_path()) std::filesystem::create_directories(m_file.parent_path(), error);
        errno = 0;
        m_stream.reset(std::fopen(m_file.c_str(), "a"));
        if (!m_stream) {
            reportFailure(error ? error.message() : std::strerror(errno));
            return;
        }
    }
    const auto now = m_clock != nullptr ? m_clock->now() : std::chrono::system_clock::now();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();

    // The serialiser escapes whatever the event names hold: one event is always one line.
    nlohmann::ordered_json line;
    // Seconds with a fraction: 1500 ms becomes 1.5.
    line["t"] = static_cast<double>(millis) / 1000.0;
    line["event"] = std::string(event);
    line[std::string(parameter)] = value;
    // The replace handler substitutes invalid UTF-8, where the default one would throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    // Cleared so that a failure which sets no errno is not blamed on an older error.
    errno = 0;
    // The flush counts as part of the write, since fwrite may only have filled the buffer.
    const bool written = std::fwrite(text.data(), 1, text.size(), m_stream.get()) == text.size() &&
                         std::fflush(m_stream.get()) == 0;
    if (!written) {
        reportFailure(errno != 0 ? std::strerror(errno) : "short write");
        return;
    }
    m_failing = false;
}

}  // namespace ds
