/*
 * A condition is parsed from words into a path, an operator and the expected text, can be
 * validated against the key registry, and is then evaluated against live values. Evaluation writes
 * the key through the same TraceLine code as the trace, parses that text back as JSON and walks
 * the rest of the path, so a script compares the rounded values and nulls a trace line would show.
 * No value is kept between calls; each one reads the state of that moment.
 */
#include "platform/engine/TraceCondition.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "platform/engine/Time.h"
#include "platform/engine/TraceKeys.h"
#include "platform/engine/TraceLine.h"

namespace engine {
namespace {

// Same order as TraceCondition::Op: Parse casts an index in this table to an Op and Describe casts
// it back, so the two must change together.
constexpr std::string_view kOps[] = {"=", "!=", "<", "<=", ">", ">="};

// Keeps empty parts, so "a..b" gives "a", "" and "b", which Parse can then refuse. Even an empty
// path gives one part, so front() is valid on the result.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = path.find('.', start);
        parts.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

// StateTrace writes these itself and they need no registration, so Validate accepts them before it
// looks in the registry.
bool IsClockKey(std::string_view name) {
    return name == "t" || name == "game_t" || name == "frame";
}

// The key's current value as JSON (null when the key is not registered).
nlohmann::json KeyValue(const std::string& name) {
    TraceLine line;
    line.Begin();
    line.Key("v");
    if (name == "t") {
        line.Seconds(Time::unscaledTimeAsDouble());
    } else if (name == "game_t") {
        line.Seconds(Time::timeAsDouble());
    } else if (name == "frame") {
        line.Int(Time::frameCount());
    } else if (const TraceKeys::Key* key = TraceKeys::Find(name)) {
        key->write(line);
    } else {
        line.Null();
    }
    line.End();
    return nlohmann::json::parse(line.text(), nullptr, false).value("v", nlohmann::json());
}

// Only numbers, booleans and null take their JSON type. Text that parses as something else, such
// as [1] or a quoted string, stays exactly as written, quotes included.
nlohmann::json Expected(const std::string& written) {
    auto parsed = nlohmann::json::parse(written, nullptr, false);
    if (!parsed.is_discarded() && (parsed.is_number() || parsed.is_boolean() || parsed.is_null()))
        return parsed;
    return written;
}

}  // namespace

std::variant<TraceCondition, std::string> TraceCondition::Parse(const std::vector<std::string>& words) {
    TraceCondition condition;
    if (words.size() == 2) {
        condition.expected_ = words[1];
    } else if (words.size() == 3) {
        const auto op = std::find(std::begin(kOps), std::end(kOps), words[1]);
        if (op == std::end(kOps)) return fmt::format("'{}' is not one of = != < <= > >=", words[1]);
        condition.op_ = static_cast<Op>(op - std::begin(kOps));
        condition.expected_ = words[2];
        // The four ordering operators come after NotEqual in Op; = and != take any value.
        if (condition.op_ > Op::NotEqual && !Expected(words[2]).is_number())
            return fmt::format("'{}' compares with a number, not '{}'", words[1], words[2]);
    } else {
        return "a condition reads PATH VALUE or PATH OP NUMBER";
    }
    condition.path_ = SplitPath(words[0]);
    if (std::any_of(condition.path_.begin(), condition.path_.end(),
                    [](const std::string& part) { return part.empty(); }))
        return fmt::format("'{}' is not a trace path", words[0]);
    return condition;
}

std::string TraceCondition::Validate() const {
    const std::string& name = path_.front();
    if (IsClockKey(name)) return {};
    const TraceKeys::Key* key = TraceKeys::Find(name);
    if (!key) return fmt::format("the trace has no key '{}'", name);
    // The name list applies only to the key as a whole and to a text value, so null or a number
    // passes here even when names are listed.
    if (!key->names.empty() && path_.size() == 1 && Expected(expected_).is_string() &&
        std::find(key->names.begin(), key->names.end(), expected_) == key->names.end())
        return fmt::format("'{}' is no {} (one of: {})", expected_, name, fmt::join(key->names, ", "));
    return {};
}

namespace {
// path[0] is the key that KeyValue has already resolved, so the walk starts at 1. The result
// points into `root`, which must outlive it; nullptr means a missing member, a bad index, or parts
// left over at a plain value.
const nlohmann::json* Walk(const nlohmann::json& root, const std::vector<std::string>& path) {
    const nlohmann::json* at = &root;
    for (size_t i = 1; i < path.size(); ++i) {
        if (at->is_object()) {
            auto member = at->find(path[i]);
            if (member == at->end()) return nullptr;
            at = &*member;
        } else if (at->is_array()) {
            size_t index = 0;
            const auto [end, error] = std::from_chars(path[i].data(), path[i].data() + path[i].size(), index);
            // from_chars stops at the first character that is no digit, so the end check is what
            // refuses "1x".
            if (error != std::errc() || end != path[i].data() + path[i].size() || index >= at->size())
                return nullptr;
            at = &(*at)[index];
        } else {
            return nullptr;
        }
    }
    return at;
}
}  // namespace

std::string TraceCondition::Actual() const {
    const nlohmann::json value = KeyValue(path_.front());
    const nlohmann::json* found = Walk(value, path_);
    return found ? found->dump() : "null";
}

bool TraceCondition::Holds() const {
    const nlohmann::json value = KeyValue(path_.front());
    const nlohmann::json* found = Walk(value, path_);
    const nlohmann::json expected = Expected(expected_);
    // A path that leads nowhere counts as null, so comparing it with null holds.
    const nlohmann::json actual = found ? *found : nlohmann::json();
    if (expected.is_number() && actual.is_number()) {
        const double a = actual.get<double>(), b = expected.get<double>();
        // The tolerance scales with the expected value but is at least 1e-6: against 5000 it is
        // 0.005, so 4999.999 equals 5000 and is not less than it.
        const bool equal = std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b));
        switch (op_) {
            case Op::Equal:
                return equal;
            case Op::NotEqual:
                return !equal;
            case Op::Less:
                return a < b && !equal;
            case Op::LessEqual:
                return a < b || equal;
            case Op::Greater:
                return a > b && !equal;
            case Op::GreaterEqual:
                return a > b || equal;
        }
    }
    // Reached when either side is not a number. JSON types must match here, and an ordering
    // operator is simply false, for instance while the key is still null.
    const bool equal = actual == expected;
    if (op_ == Op::Equal) return equal;
    if (op_ == Op::NotEqual) return !equal;
    return false;
}

std::string TraceCondition::Describe() const {
    return fmt::format("{} {} {}", fmt::join(path_, "."), kOps[static_cast<size_t>(op_)], expected_);
}

}  // namespace engine
