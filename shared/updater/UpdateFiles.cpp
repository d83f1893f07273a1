/*
 * Holds the filesystem helpers the updater runs on names from the update service and on its own
 * folders under "tmp". Names are first checked as text, then the existing folders along the path
 * are read with symlink_status, so no check or move follows a link. Folder creation, random names
 * and no-replace moves let downloads and trashed entries be staged without overwriting an existing
 * entry. Base64 decoding and the MD5 comparison check each download against its hash.
 */
#include "shared/updater/UpdateFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <memory>
#include <system_error>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "shared/updater/UpdateExceptions.h"

namespace tarnovia {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view NameCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";

// Both helpers are [[noreturn]], so a caller can use one as the whole body of an if and go on as
// though the check passed.
[[noreturn]] void Unsafe(const std::string& name, const std::string& why) {
    throw UnsafeUpdatePathException("The update names an entry outside the game folder (" + why + "): " + name);
}

[[noreturn]] void LinkedFolder(const std::string& folder) {
    throw UnsafeUpdatePathException("The update's folder " + folder +
                                    " is a symbolic link; the update does not go through it.");
}

// The "/"-separated segments of a name.
std::vector<std::string_view> Segments(std::string_view name) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    // Every slash starts a new segment, so "a//b" gives "a", "", "b", "a/" ends in an empty
    // segment and "/a" starts with one. CheckSafeName relies on these empty segments to reject
    // rooted names.
    while (true) {
        std::size_t slash = name.find('/', start);
        segments.push_back(name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return segments;
        start = slash + 1;
    }
}

// Maps the standard alphabet to 0..63. "=", "-", "_" and every other character give -1, so
// URL-safe Base64 is refused.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// The updater's own folders, outermost first.
constexpr std::array<const char*, 3> TempFolders = {UpdateFiles::TempFolder, UpdateFiles::UpdateFolder,
                                                    UpdateFiles::TrashFolder};

// The outermost of the updater's folders that is a symbolic link; none when they are all real
// folders or missing.
const char* FirstLinkedTempFolder() {
    // Stops at the first missing folder, since the inner folders cannot exist without it. A status
    // that cannot be read counts as missing.
    for (const char* folder : TempFolders) {
        std::error_code error;
        fs::file_status status = fs::symlink_status(folder, error);
        if (fs::is_symlink(status)) return folder;
        if (!fs::exists(status)) return nullptr;
    }
    return nullptr;
}

struct DigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

void UpdateFiles::RemoveTempFolderLinks() {
    // Removes the link itself; whatever it points at stays as it is. Nothing lies beyond it.
    if (const char* link = FirstLinkedTempFolder()) fs::remove(link);
}

void UpdateFiles::RequireRealTempFolders() {
    if (const char* link = FirstLinkedTempFolder()) LinkedFolder(link);
}

void UpdateFiles::CreateRealFolder(const fs::path& folder) {
    // mkdir does not follow a link at the final name. When anything already stands there it fails
    // with EEXIST, and the checks below tell a folder from a link. The mode is reduced by the
    // umask.
    if (::mkdir(folder.c_str(), 0777) == 0) return;
    // errno is saved before symlink_status can change it, so the thrown error carries mkdir's own
    // cause.
    int error = errno;
    std::error_code status;
    if (error == EEXIST && fs::is_directory(fs::symlink_status(folder, status))) return;
    if (error == EEXIST && fs::is_symlink(fs::symlink_status(folder, status))) {
        LinkedFolder(folder.string());
    }
    throw fs::filesystem_error("cannot create the folder", folder, std::error_code(error, std::generic_category()));
}

std::string UpdateFiles::RandomName() {
    std::string name;
    // The name has twelve characters: eight random ones, the dot, then three random ones. Rejected
    // bytes can leave a batch of 16 short, so the loop draws again.
    while (name.size() < 12) {
        std::array<unsigned char, 16> bytes{};
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
            throw UpdateFailedException("The secure random source gave no bytes.");
        }
        for (unsigned char byte : bytes) {
            // Only bytes below the largest multiple of 36 keep every character equally likely.
            if (byte >= 252 || name.size() == 12) continue;
            // The dot goes in once eight characters stand, so it always sits at index 8.
            if (name.size() == 8) name += '.';
            name += NameCharacters[byte % NameCharacters.size()];
        }
    }
    return name;
}

void UpdateFiles::CheckSafeName(const std::string& name) {
    if (name.empty()) Unsafe(name, "empty name");
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) Unsafe(name, "control character");
        if (c == '\\' || c == ':') Unsafe(name, "\"\\\" or \":\"");
    }
    std::vector<std::string_view> segments = Segments(name);
    for (std::string_view segment : segments) {
        if (segment.empty()) Unsafe(name, "rooted name or empty segment");
        if (segment == "." || segment == "..") Unsafe(name, "\".\" or \"..\" segment");
    }
    // Only the first segment is compared, so "tmp/x" is refused and "data/tmp" is not.
    if (segments.front() == TempFolder) Unsafe(name, "the updater's own folder");
    // Every existing folder on the way must be a real folder: a link could lead anywhere.
    fs::path prefix;
    // The last segment, the entry itself, is not walked. The first missing folder ends the walk,
    // because nothing below it can exist. Paths resolve against the current working directory.
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        prefix /= std::string(segments[i]);
        std::error_code error;
        fs::file_status status = fs::symlink_status(prefix, error);
        if (fs::is_symlink(status)) Unsafe(name, "symbolic link on the way");
        if (!fs::exists(status)) return;
    }
}

void UpdateFiles::MoveNoReplace(const fs::path& from, const fs::path& to) {
    // RENAME_NOREPLACE makes the existence check and the rename a single step: the call fails with
    // EEXIST when `to` exists.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    int error = errno;
    // File systems without the no-replace flag: check, then rename.
    if (error == EINVAL) {
        std::error_code status;
        if (fs::exists(fs::symlink_status(to, status))) error = EEXIST;
        else if (::rename(from.c_str(), to.c_str()) == 0) return;
        else error = errno;
    }
    throw fs::filesystem_error("cannot move", from, to, std::error_code(error, std::generic_category()));
}

std::vector<uint8_t> UpdateFiles::DecodeBase64(std::string_view text) {
    std::string padded(text);
    // Missing padding is restored: "QQ" becomes "QQ==" and decodes to the single byte 65. A length
    // of 1 modulo 4 gives "Q===", and its "=" at index 1 is rejected.
    if (padded.size() % 4 != 0) padded.append(4 - padded.size() % 4, '=');
    std::vector<uint8_t> bytes;
    for (std::size_t group = 0; group < padded.size(); group += 4) {
        bool last = group + 4 == padded.size();
        std::size_t padding = 0;
        uint32_t bits = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            char c = padded[group + i];
            // "=" counts only at index 2 or 3 of the last group. Once padding is seen, any later
            // non-"=" fails through the padding test below.
            if (c == '=' && last && i >= 2) {
                ++padding;
                bits <<= 6;
                continue;
            }
            int value = Base64Value(c);
            if (value < 0 || padding > 0) throw UpdateFailedException("The hash \"" + std::string(text) + "\" is not Base64.");
            bits = (bits << 6) | static_cast<uint32_t>(value);
        }
        // Four 6-bit values give 24 bits. One "=" drops the last byte and two drop the last two.
        bytes.push_back(static_cast<uint8_t>(bits >> 16));
        if (padding < 2) bytes.push_back(static_cast<uint8_t>(bits >> 8));
        if (padding < 1) bytes.push_back(static_cast<uint8_t>(bits));
    }
    return bytes;
}

bool UpdateFiles::HasMd5(const fs::path& path, std::span<const uint8_t> expected) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw fs::filesystem_error("cannot open", path, std::make_error_code(std::errc::no_such_file_or_directory));
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> context(EVP_MD_CTX_new());
    // The deleter frees the context on every exit, the throws below included.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        throw UpdateFailedException("MD5 is not available.");
    }
    std::vector<char> buffer(64 * 1024);
    // The final short read sets eof and fail, but gcount still holds its bytes, so they are hashed
    // before the loop ends.
    while (file) {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(file.gcount()));
    }
    // bad() marks a real read error, as opposed to the eof that ends every read.
    if (file.bad()) throw fs::filesystem_error("cannot read", path, std::make_error_code(std::errc::io_error));
    std::array<uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest.data(), &length);
    // MD5 gives 16 bytes, so expected data of any other length yields false.
    return expected.size() == length && std::equal(expected.begin(), expected.end(), digest.begin());
}

}  // namespace tarnovia
