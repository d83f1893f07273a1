// The journal holds one JSON object a line:
//   {"trashed": <trash path>, "name": <installed name>}   before an entry goes into the trash
//   {"placed": <name>, "from": <temporary path>}          before a download is moved into place
//   {"folder": <name>}                                    before a folder is created for a download
// Journals of earlier versions wrote "placed" (without "from") and "folder" after the fact, and
// marked with {"undone": "placed"} that their placements had been taken away; both still read.
#include "shared/updater/UpdateJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "framework/platform/AtomicFile.h"
#include "shared/updater/PathHelper.h"
#include "shared/updater/UpdateFiles.h"

namespace tarnovia {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Entries = std::vector<Json>;

// The mark of an earlier version's journal whose placements are already taken away.
constexpr const char* PlacedUndoneKey = "undone";

[[noreturn]] void FailWithErrno(const char* what, const char* path = UpdateJournal::Path) {
    throw fs::filesystem_error(what, fs::path(path), std::error_code(errno, std::generic_category()));
}

void WriteSynced(int file, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t count = ::write(file, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) FailWithErrno("cannot write the update journal");
        written += static_cast<std::size_t>(count);
    }
    if (::fsync(file) != 0) FailWithErrno("cannot sync the update journal");
}

std::optional<std::string> ReadWholeJournal() {
    int file = ::open(UpdateJournal::Path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0) return std::nullopt;
    std::string text;
    char buffer[16384];
    while (true) {
        ssize_t count = ::read(file, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            ::close(file);
            if (count < 0) return std::nullopt;
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

// The journal's entries; a damaged line other than the last (which a crash may have cut short
// before its move happened) makes the journal unreadable.
std::optional<Entries> ReadEntries() {
    std::optional<std::string> text = ReadWholeJournal();
    if (!text) return std::nullopt;
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text->size();) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        lines.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    Entries entries;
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

// Replaces the journal whole by one holding `entries`: a crash leaves either the old or the new.
void Rewrite(const Entries& entries) {
    std::string text;
    for (const Json& entry : entries) text += entry.dump() + "\n";
    wembric::platform::AtomicFile::WriteAllText(UpdateJournal::Path, text);
}

// The entries whose mark in `left` is set, in the journal's order.
Entries Kept(const Entries& entries, const std::vector<bool>& left) {
    Entries kept;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (left[i]) kept.push_back(entries[i]);
    }
    return kept;
}

std::string Text(const Json& entry, const char* key) {
    auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool IsPlacement(const Json& entry) { return entry.contains("placed") || entry.contains("folder"); }

bool HasPlacedUndoneMark(const Entries& entries) {
    for (const Json& entry : entries) {
        if (entry.contains(PlacedUndoneKey)) return true;
    }
    return false;
}

// Takes away one file or folder the update placed; whether nothing of it is left.
bool TakeAway(const Json& entry) {
    std::error_code error;
    if (std::string placed = Text(entry, "placed"); !placed.empty()) {
        // Still at its temporary name: the move never happened, and whatever stands at the name
        // is not the update's.
        if (std::string from = Text(entry, "from"); !from.empty() && fs::exists(fs::symlink_status(from, error))) {
            return true;
        }
        if (PathHelper::FileExistsExact(placed)) fs::remove(placed, error);
    } else if (std::string folder = Text(entry, "folder"); !folder.empty() && PathHelper::DirectoryExistsExact(folder)) {
        // Only an empty folder goes; one holding anything else stays and is reported.
        fs::remove(folder, error);
    }
    return !error;
}

// The entries still to undo once the update's placements are taken away (walked newest first).
Entries TakeAwayPlacements(const Entries& entries) {
    const bool alreadyUndone = HasPlacedUndoneMark(entries);
    std::vector<bool> left(entries.size(), false);
    for (std::size_t i = entries.size(); i-- > 0;) {
        const Json& entry = entries[i];
        if (entry.contains(PlacedUndoneKey)) continue;
        left[i] = !IsPlacement(entry) || (!alreadyUndone && !TakeAway(entry));
    }
    return Kept(entries, left);
}

// The entries still to undo once the trashed entries are back (walked newest first). An entry
// whose name still holds a placement of the update stays in the trash.
Entries PutBackTrash(const Entries& entries) {
    std::set<std::string> occupied;
    for (const Json& entry : entries) {
        if (IsPlacement(entry)) occupied.insert(Text(entry, entry.contains("placed") ? "placed" : "folder"));
    }
    std::vector<bool> left(entries.size(), false);
    for (std::size_t i = entries.size(); i-- > 0;) {
        const Json& entry = entries[i];
        std::string trash = Text(entry, "trashed");
        std::string name = Text(entry, "name");
        if (trash.empty()) {
            left[i] = IsPlacement(entry);
            continue;
        }
        std::error_code error;
        // Not in the trash: the move never happened, or this entry is back already.
        if (!fs::exists(fs::symlink_status(trash, error))) continue;
        if (occupied.contains(name)) {
            left[i] = true;
            continue;
        }
        try {
            UpdateFiles::MoveNoReplace(trash, name);
        } catch (const fs::filesystem_error&) {
            left[i] = true;
        }
    }
    return Kept(entries, left);
}

std::string Describe(const Json& entry) {
    std::string trash = Text(entry, "trashed");
    if (!trash.empty()) return Text(entry, "name") + " (kept as " + trash + ")";
    if (std::string placed = Text(entry, "placed"); !placed.empty()) return placed + " (the update's file)";
    return Text(entry, "folder") + " (the update's folder)";
}

}  // namespace

std::string UpdateJournal::RestoreReport::Describe() const {
    std::string text;
    for (const std::string& entry : Left) text += (text.empty() ? "" : ", ") + entry;
    return text;
}

UpdateJournal::UpdateJournal() {
    file_ = ::open(Path, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (file_ < 0) FailWithErrno("cannot create the update journal");
}

UpdateJournal::~UpdateJournal() {
    if (file_ >= 0) ::close(file_);
}

void UpdateJournal::Trashing(const std::string& trashPath, const std::string& name) {
    Append(Json{{"trashed", trashPath}, {"name", name}}.dump());
}

void UpdateJournal::Placing(const std::string& temporary, const std::string& name) {
    Append(Json{{"placed", name}, {"from", temporary}}.dump());
}

void UpdateJournal::CreatingFolder(const std::string& name) { Append(Json{{"folder", name}}.dump()); }

void UpdateJournal::Complete() {
    ::close(file_);
    file_ = -1;
    if (::unlink(Path) != 0) FailWithErrno("cannot remove the update journal");
}

void UpdateJournal::Append(const std::string& line) { WriteSynced(file_, line + "\n"); }

bool UpdateJournal::Pending() {
    std::error_code error;
    return fs::exists(fs::symlink_status(Path, error));
}

UpdateJournal::RestoreReport UpdateJournal::Restore() {
    RestoreReport report;
    if (!Pending()) return report;
    try {
        UpdateFiles::RequireRealTempFolders();
        std::optional<Entries> entries = ReadEntries();
        if (!entries) {
            report.Left.push_back(std::string("everything the unreadable journal ") + Path + " names");
            return report;
        }
        // The journal forgets the placements taken away before any installed entry goes back to
        // its name, so a later attempt never takes a restored entry for a placement.
        Entries left = TakeAwayPlacements(*entries);
        if (left.size() != entries->size()) Rewrite(left);
        left = PutBackTrash(left);
        if (left.empty()) {
            if (::unlink(Path) != 0) FailWithErrno("cannot remove the update journal");
            return report;
        }
        Rewrite(left);
        for (const Json& entry : left) report.Left.push_back(Describe(entry));
    } catch (const std::exception& error) {
        report.Left.push_back(std::string("what the journal names, as it cannot be followed: ") + error.what());
    }
    return report;
}

}  // namespace tarnovia
