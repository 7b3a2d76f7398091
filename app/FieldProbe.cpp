/*
 * Resolves a written path to a field of a live component and compares the value found there with
 * an expected text. parseFieldPath splits the text into steps, probeField walks them from
 * component to component, and readingMatches judges the final reading. Mistakes in the path itself
 * are flagged as `scriptError`; what depends on the scene at that moment, such as an absent
 * component or a short list, only fills `problem`. No state is kept between calls.
 */
#include "app/FieldProbe.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/Engine.h"

namespace app {

std::optional<std::int64_t> parseInt(std::string_view text) {
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars accepts a minus sign but no plus, so a leading '+' is skipped by hand.
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The number must take up the whole word: "12x" stops at the x and is refused, as are an empty
    // word, a lone '+' and a value beyond 64 bits.
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return value;
}

std::optional<double> parseNumber(std::string_view text) {
    double value = 0.0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // std::from_chars also reads "inf" and "nan", which the last test refuses: a comparison within
    // a tolerance means nothing for them.
    if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "Shop.items[2].label" gives the type "Shop" and the steps {items, 2} and {label}. A path that is
// returned has at least one step, which probeField relies on when it takes the first.
ds::Result<FieldPath> parseFieldPath(std::string_view text) {
    FieldPath path;
    std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0) {
        return ds::Error{fmt::format("'{}' is not TYPE.FIELD", text)};
    }
    path.type = std::string(text.substr(0, dot));
    std::string_view rest = text.substr(dot + 1);
    while (!rest.empty()) {
        dot = rest.find('.');
        std::string_view part = rest.substr(0, dot);
        rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
        FieldPath::Step step;
        const std::size_t bracket = part.find('[');
        if (bracket != std::string_view::npos) {
            if (part.back() != ']') return ds::Error{fmt::format("'{}': unclosed '['", text)};
            // For "items[2]" the size is 8 and the bracket at 5, so this takes 1 character from
            // position 6. The length cannot wrap below zero, because the ']' checked above stands
            // after the '['. Empty brackets give an empty word, which parseInt refuses.
            const auto index = parseInt(part.substr(bracket + 1, part.size() - bracket - 2));
            if (!index || *index < 0) return ds::Error{fmt::format("'{}': bad list index", text)};
            step.index = static_cast<std::size_t>(*index);
            part = part.substr(0, bracket);
        }
        if (part.empty()) return ds::Error{fmt::format("'{}': empty field name", text)};
        step.field = std::string(part);
        path.steps.push_back(std::move(step));
    }
    if (path.steps.empty()) return ds::Error{fmt::format("'{}' is not TYPE.FIELD", text)};
    return path;
}


Probe probeField(const ds::Engine& engine, const FieldPath& path) {
    Probe probe;
    const ds::TypeInfo* type = ds::TypeRegistry::find(path.type);
    if (type == nullptr) {
        probe.scriptError = true;
        probe.problem = fmt::format("unknown type '{}'", path.type);
        return probe;
    }
    const std::vector<ds::Component*> found = engine.findComponents(*type);
    // None or several active components is an unmet expectation, not a script error, as the scene
    // may change.
    if (found.size() != 1) {
        probe.problem = found.empty() ? fmt::format("no active {}", path.type)
                                      : fmt::format("{} active {} components", found.size(), path.type);
        // Still check the field name, so a typo is reported at once.
        if (type->findField(path.steps.front().field) == nullptr) {
            probe.scriptError = true;
            probe.problem = fmt::format("{} has no field '{}'", path.type, path.steps.front().field);
        }
        return probe;
    }
    const ds::Component* current = found.front();
    for (std::size_t i = 0; i < path.steps.size(); ++i) {
        const FieldPath::Step& step = path.steps[i];
        // Looked up in the type of the component reached, not the one named in the path, so a
        // misspelt later step is noticed only once the walk gets there.
        const ds::FieldInfo* field = current->type().findField(step.field);
        if (field == nullptr) {
            probe.scriptError = true;
            probe.problem = fmt::format("{} has no field '{}'", current->type().name(), step.field);
            return probe;
        }
        if (step.index) {
            if (field->kind != ds::FieldKind::List) {
                probe.scriptError = true;
                probe.problem = fmt::format("{}.{} is not a list", current->type().name(), step.field);
                return probe;
            }
            if (!field->readElement(*current, *step.index, probe.reading)) {
                // The list is read as a whole only to report its length.
                probe.problem = fmt::format("{}.{} has {} items", current->type().name(), step.field,
                                            field->read(*current).count);
                return probe;
            }
        } else {
            probe.reading = field->read(*current);
        }
        // Each step but the last must lead to another component. A field of another kind is the
        // script's mistake; a reference that is null now is only an unmet expectation.
        if (i + 1 < path.steps.size()) {
            if (probe.reading.kind != ds::FieldKind::ComponentRef) {
                probe.scriptError = true;
                probe.problem = fmt::format("{}.{} refers to no component", current->type().name(), step.field);
                return probe;
            }
            if (probe.reading.component == nullptr) {
                probe.problem = fmt::format("{}.{} is empty", current->type().name(), step.field);
                return probe;
            }
            current = probe.reading.component;
        }
    }
    // A reference to a component is compared through its main field (a label's text).
    if (probe.reading.kind == ds::FieldKind::ComponentRef && probe.reading.component != nullptr) {
        // One level only: the main field's reading is taken as it is. A type with no main field
        // keeps the reference as its reading.
        const ds::Component* target = probe.reading.component;
        const std::string& primary = target->type().primaryField();
        if (const ds::FieldInfo* field = primary.empty() ? nullptr : target->type().findField(primary)) {
            probe.reading = field->read(*target);
        }
    }
    // Set only here, so each early return leaves it false. `reading` may then hold the value of a
    // step on the way, so check `found` before using it.
    probe.found = true;
    return probe;
}

std::string readingAsWritten(const ds::FieldReading& r) {
    switch (r.kind) {
    case ds::FieldKind::ObjectRef:
        if (r.object == nullptr) return "none";
        // An object that is active itself still reads as inactive under an inactive parent.
        return r.object->activeInHierarchy() ? "active" : "inactive";
    case ds::FieldKind::Text: return r.text;
    default: return ds::formatReading(r);
    }
}

bool readingMatches(const ds::FieldReading& r, const std::string& expected) {
    switch (r.kind) {
    case ds::FieldKind::Int:
    case ds::FieldKind::Float: {
        const auto number = parseNumber(expected);
        // With a tolerance of 0.0001, an expected 2.00005 matches 2 and 2.001 does not. Text that
        // is no number never matches.
        return number && std::abs(*number - r.number) <= kNumberTolerance;
    }
    case ds::FieldKind::List: {
        // A list is compared by its length: "3" expects three items.
        const auto number = parseNumber(expected);
        return number && std::abs(*number - static_cast<double>(r.count)) <= kNumberTolerance;
    }
    case ds::FieldKind::Enum: {
        const auto number = parseNumber(expected);
        return expected == r.text || (number && std::abs(*number - r.number) <= kNumberTolerance);
    }
    case ds::FieldKind::Text:
    case ds::FieldKind::Asset: return expected == r.text;
    // Other kinds are compared in their written form, so an object reference matches "active",
    // "inactive" or "none".
    default: return expected == readingAsWritten(r);
    }
}

}  // namespace app
