#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/prefs/PrefStore.h"

namespace app {
namespace {

// The real binary, as a player's shell starts it: an interrupted script must leave a flushed store.
TEST(SignalTest, TerminatedScriptFlushesTheStoreAndReportsTheSignal) {
    const auto dir = std::filesystem::temp_directory_path() / ("dunestrike-signal-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto script = dir / "long.txt";
    const auto store = dir / "prefs.sqlite";
    std::ofstream(script) << "set TotalCoins int 77\ndump\nseconds 100000\n";

    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As from a shell: nothing blocked, whatever the test runner blocks.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        const std::string storeArg = store.string();
        const std::string scriptArg = script.string();
        ::execl(DUNESTRIKE_BINARY, DUNESTRIKE_BINARY, "--store", storeArg.c_str(), "script", scriptArg.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(output[1]);
    // The dump line shows the script is past its write and into the long wait.
    char buffer[64];
    ASSERT_GT(::read(output[0], buffer, sizeof buffer), 0);
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(output[0]);

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    // Flushed and closed: the log is empty or gone.
    const std::filesystem::path log = store.string() + "-wal";
    EXPECT_TRUE(!std::filesystem::exists(log) || std::filesystem::file_size(log) == 0u);
    auto reopened = ds::PrefStore::open(store);
    EXPECT_EQ(reopened->getInt("TotalCoins"), 77);
    reopened.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace app
