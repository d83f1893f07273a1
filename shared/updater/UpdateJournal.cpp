#include "shared/updater/UpdateJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "shared/updater/PathHelper.h"
#include "shared/updater/UpdateFiles.h"

namespace tarnovia {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Marks that the placed files and created folders are gone, so that a later attempt never
// mistakes a restored installed file for a placed one.
constexpr const char* PlacedUndoneKey = "undone";

[[noreturn]] void FailWithErrno(const char* what) {
    throw fs::filesystem_error(what, fs::path(UpdateJournal::Path), std::error_code(errno, std::generic_category()));
}

void WriteLineSynced(int file, const std::string& line) {
    std::string text = line + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t count = ::write(file, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) FailWithErrno("cannot write the update journal");
        written += static_cast<std::size_t>(count);
    }
    if (::fsync(file) != 0) FailWithErrno("cannot sync the update journal");
}

// The journal's entries; a damaged line other than the last (which a crash may have cut short
// before its move happened) makes the journal unreadable.
std::optional<std::vector<Json>> ReadEntries() {
    std::ifstream stream(UpdateJournal::Path);
    if (!stream) return std::nullopt;
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    std::vector<Json> entries;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Json entry = Json::parse(lines[i], nullptr, false);
        if (entry.is_object()) {
            entries.push_back(std::move(entry));
        } else if (i + 1 < lines.size()) {
            return std::nullopt;
        }
    }
    return entries;
}

std::string Text(const Json& entry, const char* key) {
    auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool UndoPlacedEntries(const std::vector<Json>& entries) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        std::error_code error;
        if (std::string placed = Text(*it, "placed"); !placed.empty() && PathHelper::FileExistsExact(placed)) {
            fs::remove(placed, error);
        } else if (std::string folder = Text(*it, "folder"); !folder.empty() && PathHelper::DirectoryExistsExact(folder)) {
            fs::remove(folder, error);
        }
        if (error) return false;
    }
    int file = ::open(UpdateJournal::Path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (file < 0) return false;
    bool marked = true;
    try {
        WriteLineSynced(file, Json{{PlacedUndoneKey, "placed"}}.dump());
    } catch (const fs::filesystem_error&) {
        marked = false;
    }
    ::close(file);
    return marked;
}

bool RestoreTrashedEntries(const std::vector<Json>& entries) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        std::string trash = Text(*it, "trashed");
        std::string name = Text(*it, "name");
        if (trash.empty()) continue;
        std::error_code error;
        // Not in the trash: the move never happened, or this entry is back already.
        if (!fs::exists(fs::symlink_status(trash, error))) continue;
        try {
            UpdateFiles::MoveNoReplace(trash, name);
        } catch (const fs::filesystem_error&) {
            return false;
        }
    }
    return true;
}

bool HasPlacedUndoneMark(const std::vector<Json>& entries) {
    for (const Json& entry : entries) {
        if (entry.contains(PlacedUndoneKey)) return true;
    }
    return false;
}

}  // namespace

UpdateJournal::UpdateJournal() {
    file_ = ::open(Path, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (file_ < 0) FailWithErrno("cannot create the update journal");
}

UpdateJournal::~UpdateJournal() {
    if (file_ >= 0) ::close(file_);
}

void UpdateJournal::Trashed(const std::string& trashPath, const std::string& name) {
    Append(Json{{"trashed", trashPath}, {"name", name}}.dump());
}

void UpdateJournal::Placed(const std::string& name) { Append(Json{{"placed", name}}.dump()); }

void UpdateJournal::CreatedFolder(const std::string& name) { Append(Json{{"folder", name}}.dump()); }

void UpdateJournal::Complete() {
    ::close(file_);
    file_ = -1;
    if (::unlink(Path) != 0) FailWithErrno("cannot remove the update journal");
}

void UpdateJournal::Append(const std::string& line) { WriteLineSynced(file_, line); }

bool UpdateJournal::Pending() {
    std::error_code error;
    return fs::exists(fs::symlink_status(Path, error));
}

bool UpdateJournal::Restore() {
    if (!Pending()) return true;
    try {
        std::optional<std::vector<Json>> entries = ReadEntries();
        if (!entries) return false;
        if (!HasPlacedUndoneMark(*entries) && !UndoPlacedEntries(*entries)) return false;
        if (!RestoreTrashedEntries(*entries)) return false;
        std::error_code error;
        fs::remove(Path, error);
        return !error;
    } catch (...) {
        return false;
    }
}

}  // namespace tarnovia
