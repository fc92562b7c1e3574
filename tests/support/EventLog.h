// A shared list of "who did what" lines that test components append to, for checking call order.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct EventLog {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    void Clear() { lines.clear(); }
};

}  // namespace testing_support
