#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "app/GameRuntime.h"
#include "app/SaveNotice.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/StoreLock.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

std::size_t lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

/// The real binary in a process of its own, as from a shell; `fileSizeLimit` makes every write past
/// that many bytes fail, as a full disk does (root included).
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class StoreProcessFixture : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("dunestrike-procs-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path store() const { return m_dir / "prefs.sqlite"; }

    // Output through pipes: a file size limit does not apply to them.
    pid_t start(const std::vector<std::string>& args, std::optional<rlim_t> fileSizeLimit = std::nullopt) {
        int out[2], err[2];
        EXPECT_EQ(::pipe(out), 0);
        EXPECT_EQ(::pipe(err), 0);
        const pid_t child = ::fork();
        if (child != 0) {
            ::close(out[1]);
            ::close(err[1]);
            m_pipes[child] = {out[0], err[0]};
            return child;
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (fileSizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of killing the process
            const rlimit limit{*fileSizeLimit, *fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(err[0]);
        std::vector<std::string> all{DUNESTRIKE_BINARY, "--store", store().string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::unsetenv("DISPLAY");
        ::setenv("DUNESTRIKE_DATA", DUNESTRIKE_DATA_DIR, 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome finish(pid_t child) {
        Outcome run;
        const auto [out, err] = m_pipes.at(child);
        m_pipes.erase(child);
        run.out = drain(out);
        run.err = drain(err);
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return run;
    }
    Outcome run(const std::vector<std::string>& args, std::optional<rlim_t> fileSizeLimit = std::nullopt) {
        return finish(start(args, fileSizeLimit));
    }

    void seed(int coins) {
        auto prefs = ds::PrefStore::open(store());
        prefs->setInt("TotalCoins", coins);
        prefs->flush();
    }

private:
    static std::string drain(int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
        ::close(fd);
        return text;
    }

    fs::path m_dir;
    std::map<pid_t, std::pair<int, int>> m_pipes;
};

TEST_F(StoreProcessFixture, ASecondCopyOnAStoreInUseIsRefusedAndLosesNothing) {
    seed(2000);
    const fs::path script = store().parent_path() / "long.txt";
    std::ofstream(script) << "set TotalCoins int 2800\nseconds 100000\n";
    // The first copy holds the store from start to end; wait until it has it and its script has
    // saved (the lock comes at open, before the script's first line). A loaded machine may take
    // seconds to start a debug build, so the wait is long.
    const pid_t first = start({"script", script.string()});
    const std::string lockFile = ds::StoreLock::lockFileOf(store()).string();
    bool held = false;
    for (int i = 0; i < 3000 && !held; ++i) {
        const int fd = ::open(lockFile.c_str(), O_RDONLY);
        held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) ::close(fd);
        if (!held) ::usleep(10000);
    }
    ASSERT_TRUE(held);
    bool saved = false;
    for (int i = 0; i < 300 && !saved; ++i) {
        saved = run({"prefs", "get", "TotalCoins"}).out == "2800\n";
        if (!saved) ::usleep(100000);
    }
    ASSERT_TRUE(saved);

    // Every command that would save is refused before it runs, in one line naming the holder.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"prefs", "set", "TotalCoins", "int", "5"},
                                                  std::vector<std::string>{"race", "--map", "0", "--track", "0"}}) {
        SCOPED_TRACE(args.front());
        const pid_t second = start(args);
        const Outcome refused = finish(second);
        EXPECT_EQ(refused.status, 4);
        EXPECT_THAT(refused.err, HasSubstr("in use by another copy of the game (process " + std::to_string(first) + ")"));
        EXPECT_EQ(lines(refused.err), 1u) << refused.err;
        EXPECT_EQ(refused.out, "");
    }
    // A look at the store is no second copy.
    const Outcome look = run({"prefs", "get", "TotalCoins"});
    EXPECT_EQ(look.status, 0) << look.err;

    ASSERT_EQ(::kill(first, SIGTERM), 0);
    EXPECT_EQ(finish(first).status, 128 + SIGTERM);
    EXPECT_EQ(run({"prefs", "get", "TotalCoins"}).out, "2800\n");
    // The kernel let go of the lock with the process.
    EXPECT_EQ(run({"prefs", "set", "TotalCoins", "int", "3000"}).status, 0);
    EXPECT_EQ(run({"prefs", "get", "TotalCoins"}).out, "3000\n");
}

TEST_F(StoreProcessFixture, AFullDiskShowsTheRealProgressAndReportsNotSaved) {
    seed(2000);
    const Outcome set = run({"prefs", "set", "TotalCoins", "int", "5"}, 0);
    EXPECT_EQ(set.status, 4);
    EXPECT_THAT(set.err, HasSubstr("progress will not be saved"));
    EXPECT_THAT(set.err, HasSubstr("dunestrike: not saved: "));

    const Outcome race = run({"race", "--map", "0", "--track", "0", "--driver", "idle", "--max-seconds", "1"}, 0);
    EXPECT_EQ(race.status, 4) << race.err;
    EXPECT_THAT(race.out, HasSubstr("Wallet: 2000 -> 2000 coins"));
    EXPECT_THAT(race.err, HasSubstr("not saved"));

    const Outcome get = run({"prefs", "get", "TotalCoins"});
    EXPECT_EQ(get.out, "2000\n");
}

// The window says it too: a strip on every scene while the store cannot save, none while it can.
TEST_F(StoreProcessFixture, TheWindowShowsThatProgressWillNotBeSaved) {
    seed(2000);
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "a healthy store" : "a folder where the log goes");
        if (!saving) fs::create_directory(store().string() + "-wal");
        RuntimeOptions options;
        options.dataDir = DUNESTRIKE_DATA_DIR;
        options.storePath = store();
        auto created = GameRuntime::create(options);
        ASSERT_TRUE(created.ok()) << created.error().message;
        GameRuntime& runtime = *created.value();
        SaveNotice notice(runtime.prefs());
        runtime.engine().addSystem(notice);
        for (int scene : {0, 1}) {
            if (scene == 1) runtime.engine().loadScene(1);
            runtime.runFrame();
            runtime.runFrame();
            EXPECT_EQ(runtime.engine().findActiveObject(SaveNotice::kObjectName) != nullptr, !saving) << "scene " << scene;
        }
        EXPECT_EQ(runtime.prefs().getInt("TotalCoins"), 2000);
        runtime.engine().removeSystem(notice);
    }
}

}  // namespace
}  // namespace app
