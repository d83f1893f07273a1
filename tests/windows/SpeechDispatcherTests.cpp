// Speech Dispatcher is the back end of Linux: on Windows it is never available, and its client
// refuses to start with the message that names the system.
#include <gtest/gtest.h>

#include "framework/platform/SystemInfo.h"
#include "framework/speech/AdaptiveSpeechOutput.h"
#include "framework/speech/ScreenReaderFactory.h"
#include "framework/speech/SpeechDispatcherClient.h"
#include "framework/speech/SpeechExceptions.h"

namespace wembric::orvatel {
namespace {

TEST(WindowsSpeechDispatcher, EnsureLinuxFailsWithTheSystemInItsMessage) {
    const std::string expected =
        "Speech dispatcher is linux only, therefore it is not supported on your current operating system (" +
        platform::OperatingSystemDescription() + ")";
    for (auto attempt : {+[] { SpeechDispatcherClient::EnsureLinux(); },
                         +[] { SpeechDispatcherClient::Connect(); }}) {
        try {
            attempt();
            ADD_FAILURE() << "no failure";
        } catch (const PlatformNotSupportedException& failure) {
            EXPECT_EQ(failure.what(), expected);
        }
    }
}

TEST(WindowsSpeechDispatcher, IsNeitherAvailableNorInThePriorities) {
    SystemScreenReaderFactory factory;
    EXPECT_FALSE(factory.IsAvailable(ScreenReaderType::SpeechDispatcher));
    AdaptiveSpeechOutput output;
    EXPECT_EQ(output.Priorities(), AdaptiveSpeechOutput::WindowsPriorities());
    EXPECT_FALSE(output.IsAvailable(ScreenReaderType::SpeechDispatcher));
}

}  // namespace
}  // namespace wembric::orvatel
