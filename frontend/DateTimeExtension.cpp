/*
 * Turns a moment into local-time text for the store and back. Reading goes through two steps:
 * readIso or readSlashed splits the text into plain numbers, then toTimePoint checks that they
 * form a real date within the clock's range. GetSavedDate falls back to the current time when
 * either step fails. The arithmetic helpers compare in milliseconds, so that far-apart moments do
 * not overflow the clock's ticks.
 */
#include "frontend/DateTimeExtension.h"

#include <charconv>
#include <ctime>

#include <fmt/format.h>

#include "save/SavedKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace game {

namespace {

/// Reads the text one piece at a time: numbers, literal separators, blanks.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    // Measures the whole run of digits before checking its length: with limits 1 and 2, "123"
    // fails instead of giving 12. The callers allow at most four digits, so the value fits an int.
    bool number(int& out, std::size_t minDigits, std::size_t maxDigits) {
        std::size_t digits = 0;
        while (digits < m_text.size() && m_text[digits] >= '0' && m_text[digits] <= '9') ++digits;
        if (digits < minDigits || digits > maxDigits) return false;
        std::from_chars(m_text.data(), m_text.data() + digits, out);
        m_text.remove_prefix(digits);
        return true;
    }
    bool literal(char c) {
        if (m_text.empty() || m_text.front() != c) return false;
        m_text.remove_prefix(1);
        return true;
    }
    // A mismatch consumes nothing, which lets readSlashed try " PM" after " AM" has failed.
    bool word(std::string_view w) {
        if (!m_text.starts_with(w)) return false;
        m_text.remove_prefix(w.size());
        return true;
    }
    bool atEnd() const { return m_text.empty(); }

private:
    // The unread rest of the caller's text, which must outlive the reader.
    std::string_view m_text;
};

// Numbers as read, not yet checked as a date; toTimePoint does that.
struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

bool readIso(std::string_view text, Fields& f) {
    Reader r(text);
    return r.number(f.year, 4, 4) && r.literal('-') && r.number(f.month, 2, 2) && r.literal('-') &&
           r.number(f.day, 2, 2) && r.literal(' ') && r.number(f.hour, 2, 2) && r.literal(':') &&
           r.number(f.minute, 2, 2) && r.literal(':') && r.number(f.second, 2, 2) && r.atEnd();
}

/// Month/day/year with a 24-hour time (C) or a 12-hour time and AM/PM (English).
bool readSlashed(std::string_view text, Fields& f) {
    Reader r(text);
    if (!(r.number(f.month, 1, 2) && r.literal('/') && r.number(f.day, 1, 2) && r.literal('/') &&
          r.number(f.year, 4, 4) && r.literal(' ') && r.number(f.hour, 1, 2) && r.literal(':') &&
          r.number(f.minute, 2, 2) && r.literal(':') && r.number(f.second, 2, 2))) {
        return false;
    }
    // A 24-hour time keeps its hour as read; toTimePoint refuses one above 23.
    if (r.atEnd()) return true;
    const bool am = r.word(" AM");
    const bool pm = !am && r.word(" PM");
    if ((!am && !pm) || !r.atEnd() || f.hour < 1 || f.hour > 12) return false;
    // 12 becomes 0 before the afternoon's 12 is added: 12 AM gives 0, 12 PM gives 12 and 5 PM
    // gives 17.
    f.hour = (f.hour % 12) + (pm ? 12 : 0);
    return true;
}

std::optional<DateTimeExtension::TimePoint> toTimePoint(const Fields& f) {
    // Needed before mktime, which would carry hour 25 into the next day instead of failing. Day 31
    // passes here for every month; the check after mktime catches 31 April.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31 || f.hour > 23 || f.minute > 59 || f.second > 59) {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = f.year - 1900;
    local.tm_mon = f.month - 1;
    local.tm_mday = f.day;
    local.tm_hour = f.hour;
    local.tm_min = f.minute;
    local.tm_sec = f.second;
    // A negative value lets mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    // mktime rolls 30 February over into March: a date that moved was never a real one.
    if (seconds == static_cast<std::time_t>(-1) || local.tm_mday != f.day || local.tm_mon != f.month - 1) {
        return std::nullopt;
    }
    // Outside the clock's range the conversion to its ticks would overflow.
    if (seconds < std::chrono::system_clock::to_time_t(ds::DeviceClock::earliest()) ||
        seconds > std::chrono::system_clock::to_time_t(ds::DeviceClock::latest())) {
        return std::nullopt;
    }
    return std::chrono::system_clock::from_time_t(seconds);
}

}  // namespace

std::string DateTimeExtension::format(TimePoint date) {
    // Floor rounds toward the earlier second before 1970 too: -0.5 s gives -1, where truncation
    // would give 0.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::floor<std::chrono::seconds>(date));
    std::tm local{};
    localtime_r(&seconds, &local);
    // The zero padding gives the exact digit counts readIso demands.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

std::optional<DateTimeExtension::TimePoint> DateTimeExtension::parse(std::string_view text) {
    Fields fields;
    // readSlashed sets all six fields when it succeeds, so anything a failed readIso left is
    // replaced.
    if (readIso(text, fields) || readSlashed(text, fields)) return toTimePoint(fields);
    return std::nullopt;
}

std::chrono::milliseconds DateTimeExtension::millisecondsBetween(TimePoint from, TimePoint to) {
    using std::chrono::milliseconds;
    // Each moment in milliseconds fits easily; only their difference in nanoseconds might not.
    return std::chrono::duration_cast<milliseconds>(to.time_since_epoch()) -
           std::chrono::duration_cast<milliseconds>(from.time_since_epoch());
}

DateTimeExtension::TimePoint DateTimeExtension::later(TimePoint date, std::chrono::hours period) {
    // The room left is compared before adding, since the sum itself could overflow.
    const auto room = millisecondsBetween(date, ds::DeviceClock::latest());
    if (period >= room) return ds::DeviceClock::latest();
    // This is zero or negative for a date within the range, so it limits negative periods.
    const auto earliestRoom = millisecondsBetween(date, ds::DeviceClock::earliest());
    if (period <= earliestRoom) return ds::DeviceClock::earliest();
    return date + period;
}

void DateTimeExtension::SaveDate(ds::Engine& engine, TimePoint date, std::string_view key) {
    ds::prefs(engine).setString(key, format(date));
}

DateTimeExtension::TimePoint DateTimeExtension::GetSavedDate(ds::Engine& engine) {
    const TimePoint now = engine.clock().now();
    const ds::PrefStore& store = ds::prefs(engine);
    if (!store.hasKey(SavedKeys::kSavedDate)) return now;
    const std::string text = store.getString(SavedKeys::kSavedDate);
    if (const auto saved = parse(text)) return *saved;
    ds::Log::warning("SavedDate \"{}\" is not a date and time the clock holds; the daily reward counts as due now",
                     text);
    return now;
}

}  // namespace game
