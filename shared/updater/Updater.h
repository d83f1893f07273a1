// Updater: checks whether the update service offers a newer version of the installed game and, on
// request, brings the installed files to that version. An update opens a session with the
// installed manifest, downloads every new or changed file into "tmp/update" under a random name,
// checks each download against its MD5 digest, and only when all are verified moves the entries it
// replaces or removes into "tmp/update/trash" and the downloads into place; then it closes the
// session. The moves are journalled (UpdateJournal): a failure among them puts back every
// installed entry it can and names the rest, and a journal left by an interrupted run is undone
// before "tmp" is ever removed. "tmp", "tmp/update" and its trash are the updater's own folders:
// a symbolic link in their place is removed as a link, never gone through.
//
// A download brings no more bytes than the session announced and not yet delivered, within a
// deadline that grows with that size (UpdatesService::BodyDeadline); the abort flag also ends a
// wait for an answer, a retry or a stalled body.
//
// All paths are relative to the current directory, the game's folder. Checks and updates run as
// tasks on worker threads; the game polls them once a frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Version.h"
#include "shared/manifest/State.h"
#include "shared/updater/Task.h"
#include "shared/updater/UpdateExceptions.h"
#include "shared/updater/UpdatesResponses.h"
#include "shared/updater/UpdatesService.h"

namespace tarnovia {

// The outcome of an update check.
struct UpdateCheckResult {
    bool UpdateAvailable = false;
    std::optional<wembric::Version> UpdateVersion;

    friend bool operator==(const UpdateCheckResult&, const UpdateCheckResult&) = default;
};

// Progress of one update, shared between the updating thread and the game.
class DownloadState {
public:
    explicit DownloadState(int64_t totalBytes) : totalBytes_(totalBytes) {}

    // The bytes the session announced for all its downloads.
    int64_t TotalBytes() const { return totalBytes_; }
    // The bytes written to temporary files so far.
    int64_t DownloadedBytes() const {
        std::lock_guard lock(lock_);
        return downloadedBytes_;
    }
    // Counts bytes written; returns the new total.
    int64_t AddDownloadedBytes(int64_t count) {
        std::lock_guard lock(lock_);
        return downloadedBytes_ += count;
    }

    // Set by the game to stop the update; the updater looks at it after every chunk.
    std::atomic<bool> AbortDownload{false};

private:
    const int64_t totalBytes_;
    mutable std::mutex lock_;
    int64_t downloadedBytes_ = 0;
};

// One open session of the update service; closed at most once.
class UpdatesSession {
public:
    UpdatesSession(const CreateSessionResponse& response, std::shared_ptr<const UpdatesService> service)
        : Diff(response.Diff), Service(std::move(service)), SessionId(response.Session_Id),
          TotalDownloadBytes(response.total_download_bytes) {}

    std::optional<::tarnovia::Diff> Diff;
    std::shared_ptr<const UpdatesService> Service;
    std::string SessionId;
    int64_t TotalDownloadBytes;

    // Closes the session with the service and waits for the answer; a second call does nothing.
    void Close();
    // Whether Close has succeeded.
    bool IsClosed() const { return closed_; }

private:
    bool closed_ = false;
};

class Updater {
public:
    // Called on the updating thread after every chunk written.
    using DownloadCallback = std::function<void(DownloadState&)>;

    // The largest single download accepted; manifests record sizes in 31 bits.
    static constexpr int64_t MaxFileBytes = DownloadLimits::LargestFile;
    // The size of the one buffer each download streams through.
    static constexpr std::size_t ChunkBytes = 65536;

    // Loads the manifest (State::Load: a missing or damaged one fails here) and creates the
    // service client. `gameName` is the package name the service knows the game by.
    Updater(wembric::Version currentVersion, std::string stateFilePath, std::string gameName);

    // The installed version, as the game gave it.
    const wembric::Version& CurrentVersion() const;
    // The installed manifest's path.
    const std::string& StateFilePath() const;
    // The installed manifest.
    const State& LocalState() const;
    // The package name sent to the service.
    const std::string& GameName() const;
    // The service client.
    std::shared_ptr<const UpdatesService> Service() const;
    // The outcome of the last finished check; (false, 0.0.0) after a failed one; none before.
    std::optional<UpdateCheckResult> LastCheckResult() const;

    // Asks the service for the newest version of the package on a worker thread.
    Task<UpdateCheckResult> CheckForUpdates();
    // Starts the update on a worker thread. Throws at once InvalidOperationException before any
    // check or while another update runs, NoUpdateAvailableException when the last check found
    // none.
    Task<void> ApplyUpdate(DownloadCallback callback);

    // Removes "tmp" with everything in it; a symbolic link there (or at "tmp/update" or its
    // trash) goes as a link. An unfinished update's journal is undone first; what cannot be put
    // back keeps "tmp" whole so the trashed installed files are not lost. Waits while an update
    // is moving files. Returns whether "tmp" is gone; never throws.
    static bool DeleteTempDirectory();
    // The bytes of a Base64 digest whose "=" padding may be missing; invalid text fails.
    static std::vector<uint8_t> DecodeHash(std::string_view text);
    // Whether the file's MD5 digest is the expected one.
    static bool VerifyFile(const std::filesystem::path& path, std::span<const uint8_t> expected);
    // Version order: component by component, an absent component below 0, an absent version
    // below every present one.
    static bool IsLowerVersion(const std::optional<wembric::Version>& version,
                               const std::optional<wembric::Version>& than);

private:
    // Everything a running check or update needs; shared with its worker, so an updater may be
    // dropped while its task still runs.
    struct Core;

    std::shared_ptr<Core> core_;
};

}  // namespace tarnovia
