// Shared set-up of the sound tests: an Offline engine, a temporary sounds folder and WAV fixtures
// written into it, encrypted the way the data tool encrypts them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/sound/Sound.h"

namespace wembric::testing {

// A 16-bit PCM WAV file of constant level (a fraction of full scale) for `milliseconds`.
std::vector<uint8_t> MakeWav(uint32_t milliseconds, float level, int channels = 1, int sampleRate = 48000);

class SoundFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a WAV fixture under the sounds folder, encrypted under its name's password.
    void WriteSound(const std::string& name, uint32_t milliseconds, float level = 0.25f);
    // Writes raw bytes under the sounds folder.
    void WriteRaw(const std::string& name, const std::vector<uint8_t>& bytes);
    // Renders the Offline output for `milliseconds`; interleaved left, right.
    std::vector<float> Render(uint32_t milliseconds);
    // The largest absolute sample of one side (0 left, 1 right) of the last `milliseconds` rendered.
    float Peak(uint32_t milliseconds, int side);

    std::filesystem::path Root;
    std::filesystem::path Folder;
};

}  // namespace wembric::testing
