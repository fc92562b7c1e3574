// Runs the game executable headless in a fresh data directory of the test's own, with fixed frame
// times unless the arguments set them, and keeps what it wrote to stderr and the trace lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// Removes the directories handed out during a test once it has passed: every run leaves a data
// directory of a few megabytes (the navigation caches), which a repeated suite would pile up.
class PassedTestCleaner : public ::testing::EmptyTestEventListener {
public:
    static void Remove(const std::filesystem::path& directory) {
        static PassedTestCleaner* const cleaner = [] {
            auto* listener = new PassedTestCleaner;  // owned by the listener list
            ::testing::UnitTest::GetInstance()->listeners().Append(listener);
            return listener;
        }();
        cleaner->directories_.push_back(directory);
    }

private:
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (test.result()->Passed()) {
            std::error_code ignored;
            for (const auto& directory : directories_) std::filesystem::remove_all(directory, ignored);
        }
        directories_.clear();
    }

    std::vector<std::filesystem::path> directories_;
};

class DrivoraRun {
public:
    // A directory for this test's files, emptied first and removed when the test has passed (a failed
    // test's files stay to be looked at); the process id keeps two checkouts' suites running at once
    // out of each other's way.
    static std::filesystem::path TestDirectory() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        auto directory =
            std::filesystem::path(::testing::TempDir()) / "drivora-runs" /
            (std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(::getpid()));
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        PassedTestCleaner::Remove(directory);
        return directory;
    }

    static std::filesystem::path WriteFile(const std::filesystem::path& path, std::string_view text) {
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Runs `drivora --headless ARGS` with its data in `dataDirectory`; answers the exit status.
    int Run(const std::filesystem::path& dataDirectory, const std::vector<std::string>& arguments) {
        const auto errors = dataDirectory.parent_path() / (dataDirectory.filename().string() + ".stderr");
        std::string command = std::string(quietLog ? "DRIVORA_QUIET_LOG=1 " : "") +
                              "'" DRIVORA_EXECUTABLE "' --headless --data-dir '" + dataDirectory.string() +
                              "'";
        for (const std::string& argument : arguments) command += " '" + argument + "'";
        command += " >/dev/null 2>'" + errors.string() + "'";
        const int status = std::system(command.c_str());
        stderrText = ReadFile(errors);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Off: the game writes its log (to stderr and to drivora.log in the data directory).
    bool quietLog = true;
    std::string stderrText;
};

}  // namespace testing_support
