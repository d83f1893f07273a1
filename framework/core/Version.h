// Version: a program version of up to four integer components (major, minor, build, revision).
// Build and revision may be absent; an absent component counts lower than 0 when comparing, so
// 1.2 < 1.2.0. The text form joins the present components with ".", as "1.0.0". The game's saves,
// the install manifest and the update service all carry their versions in it.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wembric {

class Version {
public:
    // The marker of an absent build or revision component.
    static constexpr int32_t Absent = -1;

    // 0.0.0, the version of a record that was never stamped.
    Version() = default;
    Version(int32_t major, int32_t minor);
    Version(int32_t major, int32_t minor, int32_t build);
    Version(int32_t major, int32_t minor, int32_t build, int32_t revision);

    int32_t Major() const { return major_; }
    int32_t Minor() const { return minor_; }
    // The build component, or Absent.
    int32_t Build() const { return build_; }
    // The revision component, or Absent.
    int32_t Revision() const { return revision_; }

    // "1.2.3": the present components in decimal joined by ".".
    std::string ToString() const;
    // Two to four non-negative decimal integers separated by "."; nothing else, no spaces.
    static std::optional<Version> TryParse(std::string_view text);

    // Component by component; an absent component is lower than 0 and equals only an absent one.
    friend bool operator==(const Version&, const Version&) = default;
    friend std::strong_ordering operator<=>(const Version&, const Version&) = default;

private:
    int32_t major_ = 0;
    int32_t minor_ = 0;
    int32_t build_ = 0;
    int32_t revision_ = Absent;
};

}  // namespace wembric
