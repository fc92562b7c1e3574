// A path under the temporary directory that belongs to this test process alone: the process id keeps
// suites of two checkouts, or two runs of one, from writing over each other's files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

inline std::filesystem::path TempPath(std::string_view name) {
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + std::string(name));
}

}  // namespace testing_support
