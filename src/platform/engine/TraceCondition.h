// A condition on the state trace, as scripts write it after `expect` and `wait`:
//   PATH VALUE          equal ("screen Ingame", "popup null", "bike.grounded true")
//   PATH OP NUMBER      OP one of = != < <= > >= ("credits >= 5000", "bike.pos.1 > 2")
// PATH is a trace key ("t", "game_t", "frame" or a registered TraceKeys key), then object members or
// array indexes after dots. VALUE is read as JSON when it is a number, true, false or null, else as
// text. Numbers are equal within a millionth of their size.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class TraceCondition {
public:
    enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

    // The condition, or why the words are not one.
    static std::variant<TraceCondition, std::string> Parse(const std::vector<std::string>& words);

    // Empty when the key is registered (and, for a key of a few names, the value is one of them);
    // else what is wrong.
    std::string Validate() const;
    bool Holds() const;
    // The value the path has now, as JSON ("null" when it has none).
    std::string Actual() const;
    // "screen = Ingame".
    std::string Describe() const;

private:
    std::vector<std::string> path_;
    Op op_ = Op::Equal;
    std::string expected_;  // as written
};

}  // namespace engine
