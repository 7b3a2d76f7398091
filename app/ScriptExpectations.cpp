// ScriptRunner's checks: expect and until, on saved values, fields, the scene, the log and objects.

#include "app/ScriptRunner.h"

#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "app/FieldProbe.h"
#include "app/GameRuntime.h"
#include "app/PrefValue.h"
#include "app/ScriptRunnerShared.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace app {

using ds::Status;
using namespace detail;

namespace {

/// `=`, `<`, `<=`, `>`, `>=` between a reading and a value.
enum class Compare { Equal, Less, LessOrEqual, Greater, GreaterOrEqual };

// The whole word has to be an operator; a word such as ">=3" gives no result, which is why
// expectLog splits its count first.
std::optional<Compare> parseCompare(std::string_view word) {
    if (word == "=") return Compare::Equal;
    if (word == "<") return Compare::Less;
    if (word == "<=") return Compare::LessOrEqual;
    if (word == ">") return Compare::Greater;
    if (word == ">=") return Compare::GreaterOrEqual;
    return std::nullopt;
}

// The reverse of parseCompare, used to write conditions into messages. The last return serves only
// a value outside the enum.
const char* compareText(Compare op) {
    switch (op) {
    case Compare::Equal: return "=";
    case Compare::Less: return "<";
    case Compare::LessOrEqual: return "<=";
    case Compare::Greater: return ">";
    case Compare::GreaterOrEqual: return ">=";
    }
    return "=";
}

/// Numbers within the script tolerance count as equal, so `>= 30` holds for 29.99999.
bool compareNumbers(double got, Compare op, double wanted) {
    const bool equal = std::abs(got - wanted) <= kNumberTolerance;
    switch (op) {
    case Compare::Equal: return equal;
    // Strict comparisons leave out the band that counts as equal: 29.99999 is equal to 30 here, so
    // "< 30" does not hold for it. A NaN reading meets none of the five comparisons.
    case Compare::Less: return got < wanted && !equal;
    case Compare::LessOrEqual: return got < wanted || equal;
    case Compare::Greater: return got > wanted && !equal;
    case Compare::GreaterOrEqual: return got > wanted || equal;
    }
    return false;
}

/// A field, or a number of log lines, against a value with one of the comparisons.
struct Condition {
    Compare op = Compare::Equal;
    std::string value;
};

/// `VALUE` or `OP VALUE` from `words[from..]` (`count` words); ordered comparisons need a number.
ds::Result<Condition> parseCondition(const std::vector<std::string>& words, const std::vector<bool>& quoted,
                                     std::size_t from, std::size_t count) {
    Condition condition;
    // Callers pass a count of 1 or 2. With one word the operator keeps its default, so a bare
    // value means equality.
    if (count == 2) {
        // A quoted word is taken as text and never as an operator, so a quoted "<" before a value
        // is refused.
        const auto op = quoted[from] ? std::nullopt : parseCompare(words[from]);
        if (!op) return scriptError(fmt::format("'{}' is not a comparison (=, <, <=, > or >=)", words[from]));
        condition.op = *op;
        condition.value = words[from + 1];
    } else {
        condition.value = words[from];
    }
    // readingHolds relies on this check: it reads the value of an ordered comparison as a number
    // without testing it again.
    if (condition.op != Compare::Equal && !parseNumber(condition.value)) {
        return scriptError(fmt::format("'{} {}' compares numbers only", compareText(condition.op), condition.value));
    }
    return condition;
}

// The operator is always written out, so a bare 5 in the script appears as "= 5" in a failure.
std::string conditionText(const Condition& c) { return fmt::format("{} {}", compareText(c.op), quoteIfNeeded(c.value)); }

bool readingHolds(const ds::FieldReading& reading, const Condition& c) {
    // Equality is left to readingMatches, which takes the value as written; only the ordered
    // comparisons need a number from the reading.
    if (c.op == Compare::Equal) return readingMatches(reading, c.value);
    double number = 0.0;
    switch (reading.kind) {
    case ds::FieldKind::Int:
    case ds::FieldKind::Float:
    case ds::FieldKind::Enum: number = reading.number; break;
    // A list is ordered by its number of elements, so ">= 3" holds for a list of three.
    case ds::FieldKind::List: number = static_cast<double>(reading.count); break;
    default: return false;  // a text or an object has no order
    }
    // The dereference depends on parseCondition having refused a value that is not a number for
    // any operator but "=".
    return compareNumbers(number, c.op, *parseNumber(c.value));
}

}  // namespace

// Keeps two kinds of trouble apart. A malformed line returns a script error, while an expectation
// that does not hold is recorded with fail() and the command itself returns ok. The second word
// picks the check, and each check verifies its own word count.
Status ScriptRunner::cmdExpect(const Line& line) {
    if (line.words.size() < 2) return scriptError("usage: expect pref|nopref|field|scene|log ...");
    const std::string& what = line.words[1];
    if (what == "pref") {
        if (auto s = needWords(line.words, 4, "expect pref KEY VALUE"); !s.ok()) return s;
        const std::string& key = line.words[2];
        const std::string& expected = line.words[3];
        const ds::PrefStore& store = m_runtime.prefs();
        const auto kind = store.kindOf(key);
        const std::string wanted = fmt::format("pref {} = {}", key, quoteIfNeeded(expected));
        if (!kind) {
            fail(line, wanted, "no entry");
            return ds::okStatus();
        }
        bool held = false;
        std::string got;
        // The stored kind decides how the expected word is read. A word that does not parse as
        // that kind is an unmet expectation, not a script error.
        switch (*kind) {
        case ds::PrefKind::Int: {
            const std::int32_t value = store.getInt(key);
            got = fmt::format("{} (int)", value);
            const auto number = parseInt(expected);
            held = number && *number == value;
            break;
        }
        case ds::PrefKind::Float: {
            const float value = store.getFloat(key);
            got = fmt::format("{} (float)", value);
            const auto number = parseNumber(expected);
            // A stored float widened to double rarely equals the decimal in the script: 0.1
            // becomes about 0.1000000015, so the two are compared within the tolerance.
            held = number && std::abs(*number - static_cast<double>(value)) <= kNumberTolerance;
            break;
        }
        case ds::PrefKind::Text: {
            const std::string value = store.getString(key);
            got = fmt::format("\"{}\" (text)", value);
            // Texts have to match exactly, including case and spaces.
            held = value == expected;
            break;
        }
        }
        if (!held) fail(line, wanted, got);
        return ds::okStatus();
    }
    if (what == "nopref") {
        if (auto s = needWords(line.words, 3, "expect nopref KEY"); !s.ok()) return s;
        const ds::PrefStore& store = m_runtime.prefs();
        if (const auto kind = store.kindOf(line.words[2])) {
            ds::PrefEntry entry;
            // kindOf has already shown that the key exists; the entries are searched only to print
            // the one that should not be there.
            for (const ds::PrefEntry& e : store.entries()) {
                if (e.key == line.words[2]) entry = e;
            }
            fail(line, fmt::format("no pref {}", line.words[2]),
                 fmt::format("{} ({})", formatPrefEntry(entry), prefKindName(*kind)));
        }
        return ds::okStatus();
    }
    if (what == "field") {
        if (line.words.size() != 4 && line.words.size() != 5) {
            return scriptError("usage: expect field TYPE.FIELD [=|<|<=|>|>=] VALUE");
        }
        auto path = parseFieldPath(line.words[2]);
        if (!path.ok()) return path.error();
        // The condition starts at the fourth word: four words in the line leave a bare value, five
        // leave an operator and a value.
        auto condition = parseCondition(line.words, line.quoted, 3, line.words.size() - 3);
        if (!condition.ok()) return condition.error();
        const Probe probe = probeField(m_runtime.engine(), path.value());
        if (probe.scriptError) return scriptError(probe.problem);
        const std::string wanted = fmt::format("{} {}", line.words[2], conditionText(condition.value()));
        // An unusable probe was returned as a script error above. A field that is merely not found
        // counts as a failed expectation, with the probe's explanation as what was seen.
        if (!probe.found) {
            fail(line, wanted, probe.problem);
        } else if (!readingHolds(probe.reading, condition.value())) {
            fail(line, wanted, quoteIfNeeded(readingAsWritten(probe.reading)));
        }
        return ds::okStatus();
    }
    if (what == "scene") {
        if (auto s = needWords(line.words, 3, "expect scene SCENE"); !s.ok()) return s;
        const ds::Scene& scene = m_runtime.engine().activeScene();
        const std::string& expected = line.words[2];
        // An unquoted number is a build index and anything else a name, so a scene actually called
        // "2" has to be quoted.
        const auto index = line.quoted[2] ? std::nullopt : parseInt(expected);
        const bool held = index ? *index == scene.buildIndex() : expected == scene.name();
        if (!held) {
            fail(line, fmt::format("scene {}", quoteIfNeeded(expected)),
                 fmt::format("\"{}\" ({})", scene.name(), scene.buildIndex()));
        }
        return ds::okStatus();
    }
    if (what == "log") return expectLog(line);
    if (what == "exists" || what == "absent") return expectPresence(line);
    return scriptError(
        fmt::format("unknown expectation '{}' (pref, nopref, field, scene, log, exists or absent)", what));
}

// Runs the game frame by frame until the condition holds or the time is up. Running out of time is
// a failed check, not a script error, and leaves the game at the frame it reached.
Status ScriptRunner::cmdUntil(const Line& line) {
    if (line.words.size() != 4 && line.words.size() != 5) {
        return scriptError("usage: until TYPE.FIELD [=|<|<=|>|>=] VALUE SECONDS");
    }
    auto path = parseFieldPath(line.words[1]);
    if (!path.ok()) return path.error();
    // The last word is the duration, so the condition is what lies between: "until A.B >= 3 10"
    // has five words, giving two for the condition and ten seconds to wait.
    auto parsed = parseCondition(line.words, line.quoted, 2, line.words.size() - 3);
    if (!parsed.ok()) return parsed.error();
    const Condition& condition = parsed.value();
    const std::string& secondsWord = line.words.back();
    const auto seconds = parseNumber(secondsWord);
    if (!seconds || *seconds < 0) return scriptError(fmt::format("'{}' is not a duration", secondsWord));
    // The limit is counted in game frames, not wall time, rounded to the nearest frame. If
    // kFramesPerSecond were 60, 1.5 seconds would be 90 frames.
    const std::int64_t limit = std::llround(*seconds * kFramesPerSecond);
    Probe probe;
    for (std::int64_t frame = 0;; ++frame) {
        // Probed before any frame runs, so a condition that already holds costs no time and a
        // duration of 0 still gets one check.
        probe = probeField(m_runtime.engine(), path.value());
        if (probe.scriptError) return scriptError(probe.problem);
        // A field not found yet keeps the wait going, because its object may appear in a later
        // frame; only a script error ends it at once.
        if (probe.found && readingHolds(probe.reading, condition)) return ds::okStatus();
        if (frame >= limit || m_stopped) break;
        runFrames(1);
    }
    // Reports the last probe, so the message shows the value the field had when the wait ended.
    fail(line, fmt::format("{} {} within {} s", line.words[1], conditionText(condition), secondsWord),
         probe.found ? quoteIfNeeded(readingAsWritten(probe.reading)) : probe.problem);
    return ds::okStatus();
}

// --- Expectations on the log and the scene --------------------------------------------------------

Status ScriptRunner::expectLog(const Line& line) {
    // expect log TEXT (at least one line) | expect log none|N|OPN TEXT
    if (line.words.size() != 3 && line.words.size() != 4) {
        return scriptError("usage: expect log [none|N|>=N|>N|<=N|<N] TEXT");
    }
    const std::string& text = line.words.back();
    // Without a count, one matching line or more is enough.
    Condition condition{Compare::GreaterOrEqual, "1"};
    if (line.words.size() == 4) {
        const std::string& count = line.words[2];
        std::string_view digits = count;
        condition.op = Compare::Equal;
        // The two-character operators come first. Were ">" tried before ">=", the count ">=3"
        // would leave "=3", which is no number; in this order it leaves "3".
        for (const char* op : {">=", "<=", ">", "<", "="}) {
            if (digits.starts_with(op)) {
                condition.op = *parseCompare(op);
                digits.remove_prefix(std::string_view(op).size());
                break;
            }
        }
        const auto n = parseInt(digits);
        // Tested before the number check, because "none" leaves no digits to parse and stands for
        // a count of 0.
        if (count == "none") {
            condition.value = "0";
        } else if (line.quoted[2] || digits.empty() || digits.front() == '+' || !n || *n < 0) {
            return scriptError(fmt::format("'{}' is not a count of lines (none, N, >=N, >N, <=N or <N)", count));
        } else {
            condition.value = std::to_string(*n);
        }
    }
    std::int64_t found = 0;
    // Only lines kept since m_logMark are counted. A line counts once however often it contains
    // the text, and case matters.
    for (const ds::Log::Line& kept : ds::Log::linesSince(m_logMark)) {
        if (kept.text.find(text) != std::string::npos) ++found;
    }
    if (!compareNumbers(static_cast<double>(found), condition.op, *parseNumber(condition.value))) {
        // The wording follows the form of the check: no count asks for a line, a count of exactly
        // 0 asks for none, and otherwise the operator is shown unless it is "=".
        const std::string wanted =
            line.words.size() == 3 ? fmt::format("a log line containing {}", quoteIfNeeded(text))
            : condition.op == Compare::Equal && condition.value == "0"
                ? fmt::format("no log line containing {}", quoteIfNeeded(text))
                : fmt::format("{}{} log lines containing {}",
                              condition.op == Compare::Equal ? "" : std::string(compareText(condition.op)) + " ",
                              condition.value, quoteIfNeeded(text));
        fail(line, wanted, found == 0 ? std::string("none") : fmt::format("{}", found));
    }
    return ds::okStatus();
}

// Checks whether an object can be seen in the scene, not just whether it is there: a hidden object
// satisfies "absent" and fails "exists".
Status ScriptRunner::expectPresence(const Line& line) {
    const bool wantShown = line.words[1] == "exists";
    if (auto s = needWords(line.words, 3, fmt::format("expect {} PATH", line.words[1])); !s.ok()) return s;
    auto names = parseObjectPath(line.words[2]);
    if (!names.ok()) return names.error();
    const PathMatch match = matchPath(m_runtime.engine(), names.value());
    const bool shown = match.active != nullptr;
    if (shown != wantShown) {
        // For a failed "exists", the message tells an object that is present but hidden from a
        // path that matches nothing.
        fail(line, fmt::format("{} {}", line.words[2], wantShown ? "shown" : "absent"),
             shown ? "shown" : (match.any ? "hidden" : "no such object"));
    }
    return ds::okStatus();
}

}  // namespace app
