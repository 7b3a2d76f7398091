#include "platform/core/DeviceClock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace ds {

namespace {

using Seconds = std::chrono::duration<double>;
constexpr double kYearSeconds = 365.25 * 24 * 3600;

double secondsSinceEpoch(DeviceClock::TimePoint t) { return std::chrono::duration_cast<Seconds>(t.time_since_epoch()).count(); }

std::string& zoneName() {
    static std::string name;
    return name;
}

std::filesystem::path zoneDirectory() {
    if (const char* dir = std::getenv("TZDIR"); dir != nullptr && *dir != '\0') return dir;
    return "/usr/share/zoneinfo";
}

/// A zone name the C library would look up as a file: no absolute path, no way out of the
/// zone directory, no POSIX rule string (those never fail, so a typo would silently read as UTC).
bool plausibleZoneName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '/' || name.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                        c == '_' || c == '-' || c == '+';
        if (!ok) return false;
    }
    return true;
}

std::tm toTm(const LocalDateTime& local) {
    std::tm t{};
    t.tm_year = local.year - 1900;
    t.tm_mon = local.month - 1;
    t.tm_mday = local.day;
    t.tm_hour = local.hour;
    t.tm_min = local.minute;
    t.tm_sec = local.second;
    return t;
}

bool sameFields(const std::tm& t, const LocalDateTime& local) {
    return t.tm_year == local.year - 1900 && t.tm_mon == local.month - 1 && t.tm_mday == local.day &&
           t.tm_hour == local.hour && t.tm_min == local.minute && t.tm_sec == local.second;
}
}  // namespace

DeviceClock::TimePoint DeviceClock::earliest() {
    return TimePoint::min() + std::chrono::duration_cast<TimePoint::duration>(Seconds(kYearSeconds));
}

DeviceClock::TimePoint DeviceClock::latest() {
    return TimePoint::max() - std::chrono::duration_cast<TimePoint::duration>(Seconds(kYearSeconds));
}

DeviceClock::DeviceClock(Mode mode) : m_mode(mode), m_start(std::chrono::system_clock::now()) {}

DeviceClock::TimePoint DeviceClock::now() const {
    const double seconds = m_offsetSeconds + (m_mode == Mode::Simulated ? m_simulatedSeconds : 0.0);
    const auto base = m_mode == Mode::Simulated ? m_start : std::chrono::system_clock::now();
    // In seconds first: converting an out-of-range count to the clock's ticks would overflow.
    const double total = std::clamp(secondsSinceEpoch(base) + seconds, secondsSinceEpoch(earliest()),
                                    secondsSinceEpoch(latest()));
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(Seconds(total)));
}

void DeviceClock::advanceSimulated(double seconds) {
    if (m_mode == Mode::Simulated) m_simulatedSeconds += seconds;
}

bool DeviceClock::moveForward(double seconds) {
    if (!std::isfinite(seconds)) return false;
    const double target = secondsSinceEpoch(now()) + seconds;
    if (target < secondsSinceEpoch(earliest()) || target > secondsSinceEpoch(latest())) return false;
    m_offsetSeconds += seconds;
    return true;
}

bool DeviceClock::setNow(TimePoint moment) {
    if (moment < earliest() || moment > latest()) return false;
    // In seconds: the plain difference of two far-apart moments overflows the clock's ticks.
    m_offsetSeconds += secondsSinceEpoch(moment) - secondsSinceEpoch(now());
    return true;
}

bool DeviceClock::setTimeZone(std::string_view name) {
    if (!plausibleZoneName(name)) return false;
    std::error_code error;
    const std::filesystem::path file = zoneDirectory() / std::string(name);
    if (!std::filesystem::is_regular_file(file, error)) return false;
    zoneName() = std::string(name);
    ::setenv("TZ", zoneName().c_str(), 1);
    ::tzset();
    return true;
}

const std::string& DeviceClock::timeZone() { return zoneName(); }

std::optional<DeviceClock::TimePoint> DeviceClock::fromLocal(const LocalDateTime& local) {
    if (local.month < 1 || local.month > 12 || local.day < 1 || local.day > 31 || local.hour < 0 || local.hour > 23 ||
        local.minute < 0 || local.minute > 59 || local.second < 0 || local.second > 59) {
        return std::nullopt;
    }
    // Try both daylight-saving readings: the earlier one that keeps the fields is the first
    // occurrence; when neither keeps them the time was skipped (or the date, 30 February, is none).
    std::optional<std::time_t> best;
    for (int dst : {1, 0}) {
        std::tm t = toTm(local);
        t.tm_isdst = dst;
        const std::time_t seconds = std::mktime(&t);
        if (seconds == static_cast<std::time_t>(-1)) continue;
        std::tm back{};
        localtime_r(&seconds, &back);
        if (!sameFields(back, local)) continue;
        if (!best || seconds < *best) best = seconds;
    }
    if (!best) return std::nullopt;
    // Outside the clock's range the conversion to its ticks would overflow.
    if (*best < std::chrono::system_clock::to_time_t(earliest()) || *best > std::chrono::system_clock::to_time_t(latest())) {
        return std::nullopt;
    }
    return std::chrono::system_clock::from_time_t(*best);
}

LocalDateTime DeviceClock::toLocal(TimePoint moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(moment));
    std::tm t{};
    localtime_r(&seconds, &t);
    return LocalDateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

}  // namespace ds
