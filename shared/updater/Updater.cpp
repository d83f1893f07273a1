/*
 * Checks for and applies game updates through an update service. CheckForUpdates stores its
 * result, and ApplyUpdate needs a stored result with an update available; it admits one update at
 * a time and runs PerformUpdate on a task. PerformUpdate opens a session, and ApplyDiff first
 * restores any unfinished earlier update, then validates every name and the installed files. It
 * downloads each changed or added file into "tmp/update" under a random name, with byte limits and
 * MD5 verification. Under the files lock, journaled moves put replaced entries into the trash and
 * downloads into place, and any failure is rolled back from the journal.
 */
#include "shared/updater/Updater.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <set>
#include <system_error>
#include <utility>

#include "shared/updater/PathHelper.h"
#include "shared/updater/UpdateFiles.h"
#include "shared/updater/UpdateJournal.h"

namespace tarnovia {

using wembric::Version;

namespace {

namespace fs = std::filesystem;

// (temporary path, name in the game folder) of each verified download, in download order.
using Downloads = std::vector<std::pair<std::string, std::string>>;

// Held while the installed files or "tmp/update" change hands: by an update's preparation and
// moves, and by DeleteTempDirectory, so the two never interleave.
std::mutex& FilesLock() {
    // A function-local static is initialised once, on first use and thread-safely. It is the
    // single mutex of the whole program, shared by every Updater.
    static std::mutex lock;
    return lock;
}

// One update at a time in the whole program: they share "tmp/update".
std::atomic<bool> updateRunning{false};

// A file descriptor closed when it goes out of scope.
class OpenFile {
public:
    // O_CREAT with O_EXCL and O_NOFOLLOW fails when anything, a link included, already stands at
    // the path, so a download never writes into an existing file. The mode 0666 is reduced by the
    // umask.
    explicit OpenFile(const std::string& path)
        : descriptor_(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666)), path_(path) {
        // Because the constructor throws, the destructor never runs with a negative descriptor.
        if (descriptor_ < 0) Fail("cannot create");
    }
    ~OpenFile() { ::close(descriptor_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // Loops over partial writes and retries on EINTR. For example, a write of 65536 bytes that
    // returns 40000 leaves 25536 for the next round.
    void WriteAll(const uint8_t* data, std::size_t size) {
        while (size > 0) {
            ssize_t count = ::write(descriptor_, data, size);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) Fail("cannot write");
            data += count;
            size -= static_cast<std::size_t>(count);
        }
    }
    void Sync() {
        if (::fsync(descriptor_) != 0) Fail("cannot sync");
    }

private:
    // errno is read at the throw, right after the failing call, so it still holds that call's
    // cause.
    [[noreturn]] void Fail(const char* what) const {
        throw fs::filesystem_error(what, path_, std::error_code(errno, std::generic_category()));
    }

    int descriptor_;
    std::string path_;
};

// Tests textual containment. With the folder "data/maps", "data/maps/a.bin" is inside, while
// "data/maps" itself and "data/mapsx" are not.
bool IsInside(const std::string& name, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        if (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 && name[folder.size()] == '/') {
            return true;
        }
    }
    return false;
}

void RequireList(const std::optional<std::vector<DiffItem>>& list, const char* which) {
    if (!list) throw UpdateFailedException(std::string("The update gives no list of ") + which + " entries.");
}

// Used only on failure paths. Any exception from Close, including one from the service call, is
// swallowed.
void CloseQuietly(UpdatesSession& session) {
    try {
        session.Close();
    } catch (...) {
        // The failure that ended the update is the one to report.
    }
}

// A download that replaces an installed file keeps that file's permissions (an executable stays
// executable).
void CarryOverPermissions(const Downloads& downloads) {
    // Runs before any entry goes to the trash, while each replaced file still stands at its name.
    // A failed status or permissions call is ignored, and the download keeps the mode it was
    // created with.
    for (const auto& [temporary, name] : downloads) {
        if (!PathHelper::FileExistsExact(name)) continue;
        std::error_code error;
        fs::file_status installed = fs::status(name, error);
        if (!error) fs::permissions(temporary, installed.permissions() & fs::perms::mask, error);
    }
}

// Creates the missing folders of `folder`, each written down first so a rollback removes it again.
void CreateFolders(const fs::path& folder, UpdateJournal& journal) {
    fs::path prefix;
    // Walks the path component by component. For "data/new/sub" with only "data" present,
    // "data/new" and then "data/new/sub" are journaled and created.
    for (const fs::path& part : folder) {
        prefix /= part;
        if (PathHelper::DirectoryExistsExact(prefix)) continue;
        // Journaled before creation: after a crash between these two lines, the rollback finds no
        // folder and treats the entry as done.
        journal.CreatingFolder(prefix.string());
        if (!fs::create_directory(prefix)) {
            throw UnsafeUpdatePathException("The update's folder is not a plain folder: " + prefix.string());
        }
    }
}

// Undoes the moves of a failed update and passes its failure on, naming whatever could not be put
// back.
[[noreturn]] void RollBack(std::exception_ptr failure) {
    // Restore never throws, so the original failure is always the one passed on. When everything
    // is back it is rethrown unchanged.
    UpdateJournal::RestoreReport report = UpdateJournal::Restore();
    if (report.Complete()) std::rethrow_exception(failure);
    std::string what = "The update failed.";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        // A failure that is not a std::exception keeps the generic text above.
        what = error.what();
    } catch (...) {
    }
    throw UpdateFailedException(what + " Undoing the update failed; not put back: " + report.Describe() + ".");
}

// The most bytes the next download may bring: what the session announced and has not yet
// delivered. A session that announced nothing allows nothing.
int64_t BytesAllowed(const DownloadState& state) {
    // With 1000 bytes announced and 400 delivered, 600 are allowed. Once 1000 are delivered, or
    // when nothing was announced, the result is 0.
    int64_t downloaded = state.DownloadedBytes();
    return state.TotalBytes() > downloaded ? state.TotalBytes() - downloaded : 0;
}

}  // namespace

// [SECTION] Session

void UpdatesSession::Close() {
    if (closed_) return;
    Service->DeleteSession(SessionId).Result();
    // Set only after DeleteSession succeeds, so a failed close can be tried again. A closed
    // session is never deleted twice.
    closed_ = true;
}

// [SECTION] Core: the check and the update steps

struct Updater::Core {
    Version CurrentVersion;
    std::string StateFilePath;
    State LocalState;
    std::string GameName;
    std::shared_ptr<const UpdatesService> Service;

    // mutable lets the const accessor lock it. The result is written on the task's thread and read
    // on the caller's.
    mutable std::mutex ResultLock;
    std::optional<UpdateCheckResult> LastCheckResult;

    void StoreCheckResult(const UpdateCheckResult& result) {
        std::lock_guard lock(ResultLock);
        LastCheckResult = result;
    }

    UpdateCheckResult CheckForUpdates() {
        try {
            std::optional<SnapshotInfoResponse> snapshot = Service->GetSnapshot(GameName).Result();
            UpdateCheckResult result = snapshot
                ? UpdateCheckResult{IsLowerVersion(CurrentVersion, snapshot->game_version), snapshot->game_version}
                : UpdateCheckResult{false, LocalState.game_version};
            StoreCheckResult(result);
            return result;
        } catch (...) {
            // A failed check overwrites any earlier positive result, so a later ApplyUpdate raises
            // NoUpdateAvailableException instead of acting on stale data.
            StoreCheckResult({false, Version(0, 0, 0)});
            throw;
        }
    }

    void PerformUpdate(const DownloadCallback& callback) {
        std::optional<CreateSessionResponse> response = Service->CreateSession(GameName, StateFilePath).Result();
        if (!response) throw UpdateFailedException("The update service opened no update session.");
        if (response->Session_Id.empty()) {
            throw UpdateFailedException("The update service opened a session without an identifier.");
        }
        UpdatesSession session(*response, Service);
        try {
            ApplyDiff(session, callback);
        } catch (const OperationCanceledException&) {
            CloseQuietly(session);
            DeleteTempDirectory();
            throw;
        } catch (...) {
            CloseQuietly(session);
            throw;
        }
        // Outside the try: a failure to close after a whole update still reaches the caller.
        session.Close();
    }

    static void ApplyDiff(const UpdatesSession& session, const DownloadCallback& callback) {
        const std::optional<Diff>& diff = session.Diff;
        // The update fails when there is no diff at all or when all three lists are absent.
        if (!diff || (!diff->Removed && !diff->Added && !diff->Changed)) {
            throw UpdateFailedException("placeholder exception: nothing to remove, add or change");
        }
        DownloadState state(session.TotalDownloadBytes);
        // Must come before the loop, because CheckPreconditions rejects absent lists, which makes
        // the dereferences of Changed and Added valid.
        PrepareTempDirectory(session);
        Downloads downloads;
        std::set<std::string> chosen;
        for (const std::vector<DiffItem>* list : {&*diff->Changed, &*diff->Added}) {
            for (const DiffItem& item : *list) {
                // Only files are downloaded. Their folders are made by CreateFolders when they are
                // moved into place.
                if (item.Type != DiffItemType::File) continue;
                std::string temporary = std::string(UpdateFiles::UpdateFolder) + "/" + UpdateFiles::RandomName();
                if (!chosen.insert(temporary).second) throw UpdateFailedException("A temporary name came up twice: " + temporary);
                downloads.emplace_back(temporary, item.Name);
                DownloadFile(session, item, temporary, callback, state);
            }
        }
        // Downloads run without the lock. The lock is held only while installed files change.
        std::lock_guard lock(FilesLock());
        // Checked again under the lock, since a link may have appeared during the downloads.
        UpdateFiles::RequireRealTempFolders();
        CarryOverPermissions(downloads);
        // Held in an optional so reset() closes the journal's descriptor before Restore rewrites
        // or removes the file.
        std::optional<UpdateJournal> journal(std::in_place);
        try {
            MoveToTrash(session, *journal);
            MoveIntoPlace(downloads, *journal);
            // Removes the journal once every move has been made. The trashed entries stay in
            // "tmp/update".
            journal->Complete();
        } catch (...) {
            journal.reset();
            RollBack(std::current_exception());
        }
    }

    static void PrepareTempDirectory(const UpdatesSession& session) {
        {
            std::lock_guard lock(FilesLock());
            // Removing links first keeps Restore and remove_all from reaching through a linked
            // "tmp" to a folder elsewhere.
            UpdateFiles::RemoveTempFolderLinks();
            // An unfinished earlier update is undone before anything new starts, so its trash is
            // never cleared while still needed.
            if (UpdateJournal::RestoreReport report = UpdateJournal::Restore(); !report.Complete()) {
                throw UpdateFailedException("The files an earlier update replaced could not be put back: " +
                                            report.Describe() + ".");
            }
        }
        // Runs after the restore, so the existence checks see the installed files as they were
        // before the earlier update.
        CheckPreconditions(session);
        std::lock_guard lock(FilesLock());
        UpdateFiles::RemoveTempFolderLinks();
        // Clears the downloads and trash of earlier runs. This is possible only because no journal
        // remains after the restore.
        fs::remove_all(UpdateFiles::UpdateFolder);
        UpdateFiles::CreateRealFolder(UpdateFiles::TempFolder);
        UpdateFiles::CreateRealFolder(UpdateFiles::UpdateFolder);
    }

    static void CheckPreconditions(const UpdatesSession& session) {
        const Diff& diff = *session.Diff;
        RequireList(diff.Removed, "removed");
        RequireList(diff.Added, "added");
        RequireList(diff.Changed, "changed");
        for (const std::vector<DiffItem>* list : {&*diff.Removed, &*diff.Changed, &*diff.Added}) {
            // Every name is checked before any existence test touches the filesystem through it.
            for (const DiffItem& item : *list) UpdateFiles::CheckSafeName(item.Name);
        }
        for (const std::vector<DiffItem>* list : {&*diff.Removed, &*diff.Changed}) {
            for (const DiffItem& item : *list) {
                // Removed and changed entries must exist with their stated kind, and added ones
                // must not exist.
                if (item.Type == DiffItemType::File) {
                    if (!PathHelper::FileExistsExact(item.Name)) {
                        throw FileNotFoundException("couldn't find file " + item.Name, item.Name);
                    }
                } else if (!PathHelper::DirectoryExistsExact(item.Name)) {
                    throw DirectoryNotFoundException("couldn't find directory " + item.Name);
                }
            }
        }
        for (const DiffItem& item : *diff.Added) {
            if (item.Type == DiffItemType::File) {
                if (PathHelper::FileExistsExact(item.Name)) {
                    throw UpdateFailedException("placeholder exception: found a file which shouldn't exist. " + item.Name);
                }
            } else if (PathHelper::DirectoryExistsExact(item.Name)) {
                throw UpdateFailedException("Found a directory which shouldn't exist: " + item.Name);
            }
        }
    }

    static void DownloadFile(const UpdatesSession& session, const DiffItem& item, const std::string& temporary,
                             const DownloadCallback& callback, DownloadState& state) {
        const int64_t allowed = BytesAllowed(state);
        // The service is told the smaller limit. For example, with 10 MiB announced and 9 MiB
        // delivered, at most 1 MiB arrives, even when MaxFileBytes is larger. Both limits are
        // still checked locally.
        const int64_t limit = std::min(allowed, MaxFileBytes);
        std::shared_ptr<DownloadStream> stream =
            session.Service->DownloadFile(session.SessionId, item.Name, {.MaxBytes = limit, .Abort = &state.AbortDownload})
                .Result();
        UpdateFiles::RequireRealTempFolders();
        {
            OpenFile file(temporary);
            std::vector<uint8_t> buffer(ChunkBytes);
            int64_t fileBytes = 0;
            while (std::size_t count = stream->Read(buffer)) {
                fileBytes += static_cast<int64_t>(count);
                if (fileBytes > MaxFileBytes) throw UpdateFailedException("The download of " + item.Name + " is too large.");
                if (fileBytes > allowed) {
                    throw UpdateFailedException("The update service sent more bytes than it announced.");
                }
                file.WriteAll(buffer.data(), count);
                state.AddDownloadedBytes(static_cast<int64_t>(count));
                // The callback may set AbortDownload. The check right after it cancels before the
                // next chunk.
                if (callback) callback(state);
                if (state.AbortDownload) throw OperationCanceledException();
            }
            // Synced before the scope closes the file, so the verified bytes are those that will
            // be moved into place.
            file.Sync();
        }
        stream.reset();
        UpdateFiles::RequireRealTempFolders();
        // The hash text is decoded only now, so malformed Base64 fails after the download and not
        // before.
        if (!VerifyFile(temporary, DecodeHash(item.Hash))) {
            throw UpdateFailedException("placeholder exception. File was not verified.");
        }
    }

    // Moves the changed, then the removed entries into the trash. An entry inside a folder that
    // went there already has gone with it.
    static void MoveToTrash(const UpdatesSession& session, UpdateJournal& journal) {
        const Diff& diff = *session.Diff;
        // With nothing to trash, the trash folder is not created.
        if (diff.Changed->empty() && diff.Removed->empty()) return;
        UpdateFiles::CreateRealFolder(UpdateFiles::TrashFolder);
        std::vector<std::string> trashedFolders;
        for (const std::vector<DiffItem>* list : {&*diff.Changed, &*diff.Removed}) {
            for (const DiffItem& item : *list) {
                // Only entries listed after their folder are skipped. If "maps" and "maps/a.bin"
                // are both listed, the file moves with the folder.
                if (IsInside(item.Name, trashedFolders)) continue;
                std::string trash = std::string(UpdateFiles::TrashFolder) + "/" + UpdateFiles::RandomName();
                // Journaled before the move, so a crash between the two leaves an entry that
                // Restore finds already back.
                journal.Trashing(trash, item.Name);
                UpdateFiles::MoveNoReplace(item.Name, trash);
                if (item.Type != DiffItemType::File) trashedFolders.push_back(item.Name);
            }
        }
    }

    static void MoveIntoPlace(const Downloads& downloads, UpdateJournal& journal) {
        for (const auto& [temporary, name] : downloads) {
            fs::path folder = fs::path(name).parent_path();
            // Parent folders come first, so the placement below never fails for a missing folder.
            if (!folder.empty() && !PathHelper::DirectoryExistsExact(folder)) CreateFolders(folder, journal);
            journal.Placing(temporary, name);
            // Fails when anything stands at the name, so a download never overwrites an entry.
            UpdateFiles::MoveNoReplace(temporary, name);
        }
    }
};

// [SECTION] Updater

Updater::Updater(Version currentVersion, std::string stateFilePath, std::string gameName)
    : core_(std::make_shared<Core>()) {
    core_->CurrentVersion = currentVersion;
    // Runs before the path is moved into StateFilePath, while stateFilePath still holds it.
    core_->LocalState = State::Load(stateFilePath);
    core_->StateFilePath = std::move(stateFilePath);
    core_->GameName = std::move(gameName);
    core_->Service = std::make_shared<const UpdatesService>();
}

const Version& Updater::CurrentVersion() const { return core_->CurrentVersion; }

const std::string& Updater::StateFilePath() const { return core_->StateFilePath; }

const State& Updater::LocalState() const { return core_->LocalState; }

const std::string& Updater::GameName() const { return core_->GameName; }

std::shared_ptr<const UpdatesService> Updater::Service() const { return core_->Service; }

std::optional<UpdateCheckResult> Updater::LastCheckResult() const {
    std::lock_guard lock(core_->ResultLock);
    // Returns a copy made under the lock, so the caller never reads a result that is being
    // written.
    return core_->LastCheckResult;
}

Task<UpdateCheckResult> Updater::CheckForUpdates() {
    // The lambda holds its own shared_ptr, so Core outlives the Updater while the task runs.
    return Task<UpdateCheckResult>::Run([core = core_] { return core->CheckForUpdates(); });
}

Task<void> Updater::ApplyUpdate(DownloadCallback callback) {
    std::optional<UpdateCheckResult> last = LastCheckResult();
    if (!last) throw InvalidOperationException("At least one update check needs to be made before you can call ApplyUpdate");
    if (!last->UpdateAvailable) throw NoUpdateAvailableException();
    // exchange claims the flag atomically: of two concurrent calls, only one sees false.
    if (updateRunning.exchange(true)) throw InvalidOperationException("An update is already running.");
    try {
        return Task<void>::Run([core = core_, callback = std::move(callback)] {
            struct ClearRunning {
                // Clears the flag on every exit from the task, a thrown failure included.
                ~ClearRunning() { updateRunning = false; }
            } clearRunning;
            core->PerformUpdate(callback);
        });
    } catch (...) {
        // Clears the flag when Task::Run itself throws, since the task will never clear it.
        updateRunning = false;
        throw;
    }
}

bool Updater::DeleteTempDirectory() {
    try {
        std::lock_guard lock(FilesLock());
        UpdateFiles::RemoveTempFolderLinks();
        std::error_code error;
        // Without a "tmp" there is nothing to delete, which counts as success.
        if (!fs::exists(fs::symlink_status(UpdateFiles::TempFolder, error))) return true;
        // Incomplete restore keeps "tmp", because its trash still holds installed files.
        if (!UpdateJournal::Restore().Complete()) return false;
        fs::remove_all(UpdateFiles::TempFolder, error);
        return !error;
    } catch (...) {
        // Any failure, a lock or filesystem exception included, yields false.
        return false;
    }
}

std::vector<uint8_t> Updater::DecodeHash(std::string_view text) { return UpdateFiles::DecodeBase64(text); }

bool Updater::VerifyFile(const fs::path& path, std::span<const uint8_t> expected) {
    return UpdateFiles::HasMd5(path, expected);
}

bool Updater::IsLowerVersion(const std::optional<Version>& version, const std::optional<Version>& than) {
    // Without a target version there is nothing to update to. A missing current version counts as
    // lower than any target.
    if (!than) return false;
    if (!version) return true;
    return *version < *than;
}

}  // namespace tarnovia
