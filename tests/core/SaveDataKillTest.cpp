// A game killed at random moments of its saving: a child process saves both records over and over and
// is killed at a point chosen by a seeded generator. Each time, the store must open cleanly and both
// records must decode, holding at least what the child had seen committed. The seed is printed (and
// read from DRIVORA_KILL_SEED) so that a failing run can be repeated.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "core/SaveDataFixture.h"

namespace {

using save_test::SaveDataTest;
using Types = SaveDataManager::SaveDataTypes;

constexpr int kRuns = 40;

class SaveDataKillTest : public SaveDataTest {
protected:
    // Runs the child until it has reported `rounds` saves, then kills it at once, mid-save.
    void KillDuringSaves(int rounds) {
        // The child opens its own connection; none may cross the fork.
        engine::PreferenceStore::Install(nullptr);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            RunChild(pipeEnds[1]);
        }
        close(pipeEnds[1]);
        int seen = 0;
        char byte = 0;
        while (seen < rounds && read(pipeEnds[0], &byte, 1) == 1) ++seen;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(pipeEnds[0]);
        ASSERT_EQ(seen, rounds) << "the child stopped by itself";
        committedRounds_ += rounds;
    }

    // The child: the game's save loop, one byte to `progress` after every committed pair of saves.
    [[noreturn]] void RunChild(int progress) {
        OpenStore();
        SaveDataManager& save = Start();
        // Bounded, so that a child whose parent died does not save forever.
        for (int round = 0; round < 1'000'000; ++round) {
            ++save.PlayerAnalytics.PlayerCash;
            save.PlayerAnalytics.collectables[static_cast<size_t>(round) % 40] = true;
            save.PlayerSettings.MusicEnabled = !save.PlayerSettings.MusicEnabled;
            save.SaveSingle(Types::SavedData_Settings);
            save.SaveSingle(Types::SavedData_Analytics);
            const char byte = 1;
            if (write(progress, &byte, 1) != 1) break;
        }
        std::_Exit(3);
    }

    int committedRounds_ = 0;
};

TEST_F(SaveDataKillTest, KilledMidSaveTheStoreOpensAndBothRecordsDecode) {
    const char* given = std::getenv("DRIVORA_KILL_SEED");
    const unsigned seed =
        given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::printf("SaveDataKillTest seed %u (rerun with DRIVORA_KILL_SEED=%u)\n", seed, seed);
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> rounds(1, 12);

    int startingCash = 10000;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run << ", seed " << seed);
        const int before = committedRounds_;
        KillDuringSaves(rounds(random));
        if (HasFatalFailure()) return;

        OpenStore();
        EXPECT_TRUE(store().openError().empty()) << store().openError();
        lines_.clear();
        SaveDataManager& save = Start();
        EXPECT_FALSE(Logged("Load data serialization failed")) << "a record does not decode";
        EXPECT_TRUE(store().HasKey("SavedData_Settings"));
        // The child had seen its saves committed: nothing it had seen is lost.
        EXPECT_GE(save.PlayerAnalytics.PlayerCash, startingCash + (committedRounds_ - before));
        startingCash = save.PlayerAnalytics.PlayerCash;
        runtime_.reset();
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("prefs.sqlite.corrupt-")) << entry.path();
    }
}

}  // namespace
