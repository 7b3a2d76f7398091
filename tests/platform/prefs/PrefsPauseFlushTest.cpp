/*
 * Runs a real store and an engine together to show that pausing the application empties the
 * store's write-ahead log into the main file, while resuming leaves the log alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefsPauseFlush.h"

namespace ds {
namespace {

TEST(PrefsPauseFlushTest, PausingMovesTheLogIntoTheFile) {
    // The process id keeps test programs that run at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("dunestrike-pause-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        // The inner scope closes the store before the folder is removed.
        auto store = PrefStore::open(dir / "prefs.sqlite");
        Engine engine;
        PrefsPauseFlush flush(*store);
        engine.addSystem(flush);
        store->setInt("TotalCoins", 5);
        ASSERT_GT(std::filesystem::file_size(dir / "prefs.sqlite-wal"), 0u);
        engine.setApplicationPaused(false);  // resuming flushes nothing
        EXPECT_GT(std::filesystem::file_size(dir / "prefs.sqlite-wal"), 0u);
        engine.setApplicationPaused(true);
        EXPECT_EQ(std::filesystem::file_size(dir / "prefs.sqlite-wal"), 0u);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ds
