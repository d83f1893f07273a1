/*
 * Loads ".lng" files into read-only key-to-text maps held by two shared pointers, the current pack
 * and the fallback pack. A file is read whole, up to MaxFileSize, then fed event by event to
 * PackReader, which accepts only one flat object of strings. Load checks the pack's culture before
 * installing the pack, then applies it. GetString copies both pointers under packLock, looks in
 * the current pack and then the fallback, and replaces "%1".."%n".
 */
#include "framework/text/LanguagePack.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "framework/core/Culture.h"
#include "framework/core/NameOrder.h"
#include "framework/json/Json.h"
#include "framework/text/CharacterNames.h"

namespace wembric {

namespace {

using Pack = std::unordered_map<std::string, std::string>;

// Packs are replaced whole by a load and never changed in place, so a lookup only needs the lock
// long enough to take its own reference.
std::mutex packLock;
// Both stay null until their first load; Find then treats them as holding no keys.
std::shared_ptr<const Pack> currentPack;
std::shared_ptr<const Pack> fallbackPack;

// [SECTION] Reading a pack

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw LanguagePackLoadException("Language pack file '" + path + "' could not be opened");
    std::string text;
    char buffer[65536];
    // The last short read sets failbit, but gcount still holds its bytes, so they are appended
    // before the loop ends. A file of exactly MaxFileSize bytes is accepted.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (text.size() > LanguagePack::MaxFileSize) {
            throw LanguagePackLoadException("Language pack file '" + path + "' is too large");
        }
    }
    // bad() separates a real read error from the end of file that ends the loop.
    if (file.bad()) throw LanguagePackLoadException("Language pack file '" + path + "' could not be read");
    return text;
}

// Reads a pack's one object of texts straight into its key table: a pack needs no member order,
// so no document tree is built. A repeated key takes its last value, and a null value counts as
// absent (it removes the key), so the fallback pack serves it.
class PackReader {
public:
    Pack Texts;

    // A null at the top level is refused by RequireMember; inside the object it removes any
    // earlier value of the same key.
    bool null() {
        RequireMember("null");
        Texts.erase(key_);
        return true;
    }
    bool boolean(bool) { return Refuse("a boolean"); }
    bool number_integer(json::Value::number_integer_t) { return Refuse("a number"); }
    bool number_unsigned(json::Value::number_unsigned_t) { return Refuse("a number"); }
    bool number_float(json::Value::number_float_t, const std::string&) { return Refuse("a number"); }
    bool binary(json::Value::binary_t&) { return Refuse("binary"); }
    bool string(std::string& text) {
        RequireMember("a string");
        // key_ is moved from here; the key() callback before the next value gives it a fresh name.
        Texts.insert_or_assign(std::move(key_), std::move(text));
        return true;
    }
    bool start_object(std::size_t) {
        // A nested object is refused; Refuse then reports "Expected a string, found an object".
        if (inObject_) return Refuse("an object");
        inObject_ = true;
        return true;
    }
    bool key(std::string& name) {
        key_ = std::move(name);
        return true;
    }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return Refuse("an array"); }
    bool end_array() { return true; }
    // Throwing here turns syntax errors into the same JsonException that ReadPack wraps.
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& failure) {
        throw json::JsonException(failure.what());
    }

private:
    void RequireMember(const char* kind) {
        if (!inObject_) throw json::JsonException(std::string("Expected an object for a language pack, found ") + kind);
    }
    // Never returns normally; the bool return type only lets the callbacks return its call.
    // Outside the object it reports the missing object instead.
    bool Refuse(const char* kind) {
        RequireMember(kind);
        throw json::JsonException(std::string("Expected a string, found ") + kind);
    }

    bool inObject_ = false;
    std::string key_;
};

Pack ReadPack(const std::string& path) {
    std::string text = ReadFile(path);
    try {
        PackReader reader;
        json::ReadEvents(text, reader);
        return std::move(reader.Texts);
    } catch (const json::JsonException& failure) {
        throw LanguagePackLoadException("Language pack file '" + path + "' is not valid: " + failure.what());
    }
}

// [SECTION] Cultures

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// ASCII tests only, so the result does not depend on the C locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool AllOf(std::string_view text, bool (*test)(char)) {
    for (char c : text) {
        if (!test(c)) return false;
    }
    return true;
}

std::string Cased(std::string_view text, char (*change)(char)) {
    std::string result;
    for (char c : text) result += change(c);
    return result;
}

// A culture name in its usual spelling ("RU-ru" -> "ru-RU", "sr-latn-rs" -> "sr-Latn-RS"), or
// nothing when the text is not a language tag. "" is the invariant culture.
std::optional<std::string> NormaliseCultureName(std::string_view name) {
    if (name.empty()) return std::string();
    std::string result;
    std::size_t index = 0;
    // The loop runs while start <= size so a trailing '-' yields an empty last part, which is
    // refused: for "ru-", start becomes 3, the size, and the next part is empty.
    for (std::size_t start = 0; start <= name.size(); ++index) {
        std::size_t end = std::min(name.find('-', start), name.size());
        std::string_view part = name.substr(start, end - start);
        start = end + 1;
        if (index == 0) {
            // The language part must be two or three letters; it is lowercased.
            if (part.size() < 2 || part.size() > 3 || !AllOf(part, IsLetter)) return std::nullopt;
            result = Cased(part, Lower);
            continue;
        }
        if (part.empty() || part.size() > 8 || !AllOf(part, IsLetterOrDigit)) return std::nullopt;
        result += '-';
        // A four-letter script is title-cased ("latn" -> "Latn"), a two-letter or three-digit
        // region is uppercased ("rs" -> "RS", "419" stays), and anything else is lowercased.
        if (part.size() == 4 && AllOf(part, IsLetter)) {
            result += Cased(part.substr(0, 1), Upper) + Cased(part.substr(1), Lower);
        } else if ((part.size() == 2 && AllOf(part, IsLetter)) || (part.size() == 3 && AllOf(part, IsDigit))) {
            result += Cased(part, Upper);
        } else {
            result += Cased(part, Lower);
        }
    }
    return result;
}

std::optional<std::string> CultureOf(const Pack& pack) {
    auto culture = pack.find("Culture");
    // A pack without "Culture" is not an error; an empty "Culture" normalises to "", the invariant
    // culture.
    if (culture == pack.end()) return std::nullopt;
    auto name = NormaliseCultureName(culture->second);
    if (!name) {
        throw CultureNotFoundException("Culture is not supported: '" + culture->second +
                                       "' is an invalid culture identifier.");
    }
    return name;
}

// [SECTION] Lookup

const std::string* Find(const std::shared_ptr<const Pack>& pack, std::string_view key) {
    if (!pack) return nullptr;
    // The map's key type is std::string, so the view is copied to search it.
    auto text = pack->find(std::string(key));
    // The pointer stays valid only while the caller keeps its copy of the pack's shared_ptr, as
    // GetString does.
    return text == pack->end() ? nullptr : &text->second;
}

void ReplaceAll(std::string& text, const std::string& token, const std::string& replacement) {
    // The search resumes after the inserted text, so an argument that itself contains the token is
    // not replaced again.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + replacement.size())) {
        text.replace(at, token.size(), replacement);
    }
}

}  // namespace

// [SECTION] LanguagePack

void LanguagePack::Load(const std::string& path) {
    // Parsing and the culture check both run before the lock, so a failure in either leaves the
    // current pack in place.
    auto pack = std::make_shared<const Pack>(ReadPack(path));
    std::optional<std::string> culture = CultureOf(*pack);
    {
        std::lock_guard lock(packLock);
        // Lookups already holding the old pack keep it alive until they finish.
        currentPack = std::move(pack);
    }
    if (!culture) return;
    Culture::SetCurrentUICulture(*culture);
    // "ru" and "ru-RU" both match; any other culture leaves the installed character names as they
    // were.
    if (culture->starts_with("ru")) CharacterNames::SetCurrent(&CharacterNames::Russian());
}

void LanguagePack::LoadFallback(const std::string& path) {
    auto pack = std::make_shared<const Pack>(ReadPack(path));
    std::lock_guard lock(packLock);
    fallbackPack = std::move(pack);
}

void LanguagePack::LoadWithFallback(const std::string& path, const std::string& fallbackPath) {
    Load(path);
    // GetString returns the raw text, not the normalised name, and can find "Culture" in an
    // earlier fallback when the new pack has none. So "ru-RU" or "RU" loads the fallback, and only
    // "ru" or "en" skip it.
    std::string culture = "en";
    try {
        culture = GetString("Culture");
    } catch (const LanguagePackKeyNotFoundException&) {
    }
    if (culture != "ru" && culture != "en") LoadFallback(fallbackPath);
}

std::string LanguagePack::GetString(std::string_view key, const std::vector<std::string>& arguments) {
    // The pointers are copied under the lock so the search runs without it, and a concurrent Load
    // cannot free a map mid-lookup.
    std::shared_ptr<const Pack> current, fallback;
    {
        std::lock_guard lock(packLock);
        current = currentPack;
        fallback = fallbackPack;
    }
    const std::string* found = Find(current, key);
    if (found == nullptr) found = Find(fallback, key);
    if (found == nullptr) throw LanguagePackKeyNotFoundException(std::string(key));
    // Substitution works on a copy; the shared pack is never changed.
    std::string text = *found;
    // Example: "%1 of %2" with {"3", "5"} becomes "3 of 5".
    for (std::size_t i = 0; i < arguments.size(); ++i) ReplaceAll(text, "%" + std::to_string(i + 1), arguments[i]);
    return text;
}

std::vector<std::string> LanguagePack::GetPackNames(const std::string& folder) {
    constexpr std::string_view Extension = ".lng";
    std::vector<std::string> names;
    // Only the folder's own entries are listed, not subfolders; the extension match is
    // case-sensitive, so ".LNG" is skipped.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.ends_with(Extension)) names.push_back(name.substr(0, name.size() - Extension.size()));
    }
    SortByName(names);
    return names;
}

// The current culture and the installed character names are not reset.
void LanguagePack::Reset() {
    std::lock_guard lock(packLock);
    currentPack.reset();
    fallbackPack.reset();
}

}  // namespace wembric
