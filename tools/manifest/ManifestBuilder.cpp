/*
 * Builds the install manifest as a tarnovia::State and writes it through StateWriter.
 * BuildManifest checks each named entry and hands it to Describe, which recurses through
 * DescribeFolder and DescribeFile to build a StateObject tree in which files carry their size and
 * MD5 digest. The manifest's own path is passed down the recursion so the folder holding it leaves
 * it out. WriteManifest then serialises the state with a random release id and replaces the file
 * whole.
 */
#include "tools/manifest/ManifestBuilder.h"

#include <openssl/evp.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>

#include "shared/manifest/StateWriter.h"
#include "tools/common/FileOutput.h"

namespace vantorel::tools {

namespace fs = std::filesystem;
using tarnovia::State;
using tarnovia::StateObject;
using ObjectList = std::vector<std::optional<StateObject>>;

namespace {

std::vector<uint8_t> Md5(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> digest(16);
    unsigned int length = 0;
    // EVP_Digest reports the digest length; anything other than success with 16 bytes is treated
    // as MD5 being unavailable.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 || length != 16) {
        throw ToolError("MD5 is not available");
    }
    return digest;
}

StateObject DescribeFile(const fs::path& path) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    // The size field is an int32_t, so the largest file accepted is 2147483647 bytes.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        throw ToolError(path.string() + " is too large for the manifest");
    }
    StateObject object;
    object.type = FileObject;
    object.name = path.filename().string();
    object.size = static_cast<int32_t>(bytes.size());
    object.hash = Md5(bytes);
    return object;
}

StateObject Describe(const fs::path& path, const fs::path& manifest);

StateObject DescribeFolder(const fs::path& path, const fs::path& manifest) {
    std::vector<fs::path> children;
    for (const auto& entry : fs::directory_iterator(path)) {
        // The manifest is the file being rewritten, so skipping it keeps its own old content out
        // of the tree.
        if (entry.path() == manifest) continue;
        // Entries that are neither folders nor regular files are left out of the tree without an
        // error.
        if (entry.is_directory() || entry.is_regular_file()) children.push_back(entry.path());
    }
    // Sorting by the file name string compares bytes, so "B" sorts before "a".
    std::sort(children.begin(), children.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    StateObject object;
    object.type = DirectoryObject;
    object.name = path.filename().string();
    object.objects = ObjectList{};
    for (const auto& child : children) object.objects->push_back(Describe(child, manifest));
    return object;
}

StateObject Describe(const fs::path& path, const fs::path& manifest) {
    if (fs::is_directory(path)) return DescribeFolder(path, manifest);
    if (fs::is_regular_file(path)) return DescribeFile(path);
    throw ToolError(path.string() + " is neither a folder nor a file");
}

State::Digest ReleaseId() {
    std::random_device source;
    State::Digest id{};
    // Each call of the random device yields an unsigned int; only its low byte is kept.
    for (auto& byte : id) byte = static_cast<uint8_t>(source());
    return id;
}

}  // namespace

State BuildManifest(const fs::path& root, const std::vector<std::string>& entries,
                    const wembric::Version& version) {
    fs::path manifest = root / ManifestPath;
    State state;
    state.state_file_version = ManifestFormatVersion;
    state.game_version = version;
    state.state_file_path = ManifestPath;
    state.objects = ObjectList{};
    for (const auto& name : entries) {
        fs::path path = root / name;
        // Only names directly inside root are accepted: an empty name or one containing "/" throws
        // just like a missing entry. Entries keep the order they were given in.
        if (name.empty() || name.find('/') != std::string::npos || !fs::exists(path)) {
            throw ToolError("no entry \"" + name + "\" in " + root.string());
        }
        state.objects->push_back(Describe(path, manifest));
    }
    return state;
}

void WriteManifest(const fs::path& root, const std::vector<std::string>& entries,
                   const wembric::Version& version) {
    State state = BuildManifest(root, entries, version);
    // The header field is opaque to the program; each manifest carries a fresh release id there.
    WriteFileAtomically(root / ManifestPath, tarnovia::StateWriter::Write(state, ReleaseId()));
}

}  // namespace vantorel::tools
