/*
 * Tests Version. ToString prints exactly the components that were given, and TryParse accepts two
 * to four dot-separated unsigned decimals, with no sign, no whitespace, no empty part and no value
 * beyond the int32 maximum. Equality and ordering treat a missing component as lower than 0, so
 * 1.2 and 1.2.0 differ. The constructors refuse negative components with std::invalid_argument.
 */
#include "framework/core/Version.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace wembric {
namespace {

TEST(VersionTest, TextFormHoldsThePresentComponents) {
    // A default Version has three components, not two.
    EXPECT_EQ(Version().ToString(), "0.0.0");
    EXPECT_EQ(Version(1, 2).ToString(), "1.2");
    EXPECT_EQ(Version(1, 0, 0).ToString(), "1.0.0");
    EXPECT_EQ(Version(1, 2, 3, 4).ToString(), "1.2.3.4");
}

TEST(VersionTest, ParsesTwoToFourPlainComponents) {
    struct Case {
        std::string Text;
        std::optional<std::string> Parsed;
    };
    // Leading zeros are dropped ("01.002.0" gives "1.2.0"), and 2147483648 is one past the int32
    // maximum, so it is refused in any position.
    const Case cases[] = {
        {"1.2", "1.2"},         {"1.2.3", "1.2.3"},   {"1.2.3.4", "1.2.3.4"}, {"01.002.0", "1.2.0"},
        {"0.0.0.7", "0.0.0.7"}, {"1", std::nullopt},  {"1.2.3.4.5", std::nullopt}, {" 1.2.3", std::nullopt},
        {"1.2.3 ", std::nullopt}, {"1.2 ", std::nullopt}, {"1..2", std::nullopt}, {"1.-2", std::nullopt},
        {"+1.2", std::nullopt}, {"1.2.", std::nullopt}, {"", std::nullopt},   {"x", std::nullopt},
        {"2147483648.0", std::nullopt}, {"1.2147483648", std::nullopt},
    };
    for (const auto& c : cases) {
        auto version = Version::TryParse(c.Text);
        // ASSERT stops the test on a mismatch, so *c.Parsed is only read when a value is expected.
        ASSERT_EQ(version.has_value(), c.Parsed.has_value()) << c.Text;
        if (version) {
            EXPECT_EQ(version->ToString(), *c.Parsed) << c.Text;
        }
    }
}

TEST(VersionTest, AnAbsentComponentIsLowerThanZero) {
    // The missing third component ranks below 0, so 1.2 sorts first and is not equal to 1.2.0.
    EXPECT_LT(Version(1, 2), Version(1, 2, 0));
    EXPECT_LT(Version(1, 2, 0), Version(1, 2, 0, 0));
    EXPECT_NE(Version(1, 2), Version(1, 2, 0));
    EXPECT_EQ(Version(1, 2, 0), *Version::TryParse("1.2.0"));
    EXPECT_LT(Version(0, 9, 9), Version(1, 0, 0));
    // Components compare as numbers, so 2 < 10 even though "10" sorts before "2" as text.
    EXPECT_LT(Version(1, 2, 0), Version(1, 10, 0));
    EXPECT_GT(Version(2, 0, 0), Version(1, 99, 99, 99));
}

TEST(VersionTest, NegativeComponentsAreRefused) {
    EXPECT_THROW(Version(-1, 0), std::invalid_argument);
    EXPECT_THROW(Version(1, 0, 0, -1), std::invalid_argument);
}

}  // namespace
}  // namespace wembric
