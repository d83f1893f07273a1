/*
 * Checks that AudioFormTexts takes its texts, its item-count text and its filled level template
 * from the current UI culture, using English for a culture it has no texts for, such as de-DE
 * here, and returning an empty string for an unknown key.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/core/Culture.h"
#include "framework/forms/AudioFormTexts.h"

namespace wembric {
namespace {

TEST(AudioFormTextsTest, ChoosesTheTextsByCultureWithEnglishAsFallback) {
    struct Case {
        std::string Culture;
        std::string Button, Unavailable, Unchecked, Count, Level;
    };
    // Expected texts are exact, spacing included: the Russian unavailable text has no leading
    // space while the others do, and Turkish writes the count as "2 / 3".
    const Case cases[] = {
        {"en", "button", " unavailable", "unchecked", "2 of 3", "level 2"},
        {"cs-CZ", "tlačítko", " nedostupné", "Nezaškrtnuto", "2 z 3", "úroveň 2"},
        {"id", "tombol", " tidak tersedia", "tidak dicentang", "2 dari 3", "tingkat 2"},
        {"ru-RU", "кнопка", "недоступно", "не отмечено", "2 из 3", "уровень 2"},
        {"sr-Latn-RS", "dugme", " nedostupno", "nije označeno", "2 od 3", "nivo 2"},
        {"tr", "düğme", " geçersiz", "işaretli değil", "2 / 3", "seviye 2"},
        {"de-DE", "button", " unavailable", "unchecked", "2 of 3", "level 2"},
    };
    for (const auto& c : cases) {
        Culture::SetCurrentUICulture(c.Culture);
        EXPECT_EQ(AudioFormTexts::Get("ButtonControlName"), c.Button) << c.Culture;
        EXPECT_EQ(AudioFormTexts::Get("ButtonControlUnavailable"), c.Unavailable) << c.Culture;
        EXPECT_EQ(AudioFormTexts::Get("CheckboxStateUnchecked"), c.Unchecked) << c.Culture;
        EXPECT_EQ(AudioFormTexts::ItemsCount(2, 3), c.Count) << c.Culture;
        // Fill puts "2" into the culture's level template, for example "level 2" in English.
        EXPECT_EQ(AudioFormTexts::Fill(AudioFormTexts::Get("TreeControlLevel"), "2"), c.Level) << c.Culture;
    }
    // Culture is set through a static call, so English is restored before the unknown-key check
    // and for later tests.
    Culture::SetCurrentUICulture("en");
    EXPECT_EQ(AudioFormTexts::Get("NoSuchKey"), "");
}

}  // namespace
}  // namespace wembric
