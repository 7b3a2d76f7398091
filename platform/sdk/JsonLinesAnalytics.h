#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/sdk/Analytics.h"

namespace ds {

class DeviceClock;
class PrefStore;

/// Appends each event as one JSON object per line, `{"t":<unix seconds>,"event":"level_up",
/// "level":2}`, to a local file (nothing is sent anywhere). Each line is flushed as it is written,
/// so a crash loses at most the line being written. The file is opened on the first event; a
/// failure to open or write is logged once, the event is dropped and the game goes on (later
/// events try again). `t` is read from the game's device clock (the system clock without one).
class JsonLinesAnalytics final : public Analytics {
public:
    /// Events go to `file` (its folder is made when missing). An empty path keeps nothing.
    /// `clock`, when given, must outlive the sink.
    explicit JsonLinesAnalytics(std::filesystem::path file, const DeviceClock* clock = nullptr);
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

    /// `analytics.jsonl` beside the store's file; empty for a store without a file.
    static std::filesystem::path besideStore(const PrefStore& store);
    static constexpr const char* kFileName = "analytics.jsonl";

    void logEvent(std::string_view event, std::string_view parameter, std::int64_t value) override;

    const std::filesystem::path& file() const { return m_file; }
    /// True after a write failed, until one succeeds.
    bool failing() const { return m_failing; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };
    void reportFailure(const std::string& reason);

    std::filesystem::path m_file;
    const DeviceClock* m_clock = nullptr;
    std::unique_ptr<std::FILE, FileCloser> m_stream;
    bool m_failing = false;
    bool m_reported = false;
};

}  // namespace ds
