/*
 * Loaded options pass through Repair, which resets the two options used as file names when the
 * file holds something that could reach outside their folder. The notation callback only records
 * the chosen index.
 */
#include "game/storage/OptionsStorage.h"

namespace vantorel {

namespace {

// Longest file name the common file systems accept.
constexpr std::size_t MaxFileNameLength = 255;

}  // namespace

void OptionsStorage::NumberNotationIndexChangingCallback(int index) { NumberNotationIndex = index; }

void OptionsStorage::Repair() {
    // An empty pack name is kept as it is, because empty means no pack has been chosen yet.
    if (!LanguagePackName.empty() && !IsPlainFileName(LanguagePackName)) LanguagePackName.clear();
    if (!IsPlainFileName(BallLoopSound)) BallLoopSound = DefaultBallLoopSound;
}

bool OptionsStorage::IsPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > MaxFileNameLength || name == "." || name == "..") return false;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

}  // namespace vantorel
