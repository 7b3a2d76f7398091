#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/al/OpenAlBackend.h"
#include "platform/core/Log.h"

namespace ds::test {

// Only the ALSA driver, on a machine without a sound card, is the case a player meets: no device,
// and ALSA complaining on stderr while OpenAL probes. OpenAL reads its driver list at its first
// call, which is why this is the only test of its executable.
TEST(OpenAlDeviceTest, WithoutADeviceTheGameRunsSilentAfterOneLogLine) {
    ::setenv("ALSOFT_DRIVERS", "alsa", 1);
    const std::uint64_t mark = Log::mark();
    testing::internal::CaptureStderr();
    std::unique_ptr<AudioBackend> backend = openAudioBackend();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    if (dynamic_cast<OpenAlBackend*>(backend.get()) != nullptr) GTEST_SKIP() << "this machine has a sound device";

    EXPECT_NE(dynamic_cast<NullAudioBackend*>(backend.get()), nullptr);
    const auto lines = Log::linesSince(mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0].text, testing::HasSubstr("No audio device"));
    // The log's own echo is all that reaches stderr.
    EXPECT_EQ(stderrText, "warning: " + lines[0].text + "\n");
}

}  // namespace ds::test
