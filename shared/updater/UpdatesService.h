// UpdatesService: the client of the makers' update web service, reached over HTTPS at the
// endpoint of the build settings, every path under "/v1/updates". It asks for the newest published
// version of a package, opens an update session with the installed manifest, downloads single
// files of that session and closes it. Each request runs as a task on a worker thread with a
// 5-second timeout; answers are JSON read by UpdatesJson.
//
// Tests point the client at a loopback server through UseLoopbackEndpointForTests; that is the
// only way plain HTTP is ever spoken.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shared/updater/HttpTransfer.h"
#include "shared/updater/Task.h"
#include "shared/updater/UpdateExceptions.h"
#include "shared/updater/UpdatesResponses.h"

namespace tarnovia {

// The pace a download's body must keep once its headers arrived: it may take BaseTime, plus one
// second for every BytesPerSecond bytes the file may carry.
struct DownloadBodyPace {
    std::chrono::milliseconds BaseTime{10000};
    int64_t BytesPerSecond = 16384;
};

// What bounds one download besides the request timeout and the 30-second stall limit.
struct DownloadLimits {
    // The largest file a manifest records: its sizes are 31-bit.
    static constexpr int64_t LargestFile = 0x7FFFFFFF;

    // The most bytes the file may carry; sets how long its body may take.
    int64_t MaxBytes = LargestFile;
    // Once another thread sets it, the download stops at once with OperationCanceledException,
    // also while it waits out a 429 answer or a body that stalls.
    const std::atomic<bool>* Abort = nullptr;
};

class UpdatesService {
public:
    // Timeout of every request (for a download: until its headers arrived).
    static constexpr std::chrono::milliseconds ClientConfigurator{5000};
    // Longest wait a "429 Too Many Requests" answer may ask for before the one retry.
    static constexpr std::chrono::milliseconds MaxRetryDelay{60000};

    // A client of the endpoint of the build settings (or of the loopback test endpoint).
    UpdatesService();

    // The address every request goes under: the endpoint followed by "/v1/updates".
    const std::string& BaseAddress() const { return baseAddress_; }

    // GET "snapshot/?game_name=": the newest version of the package; absent for an empty answer.
    Task<std::optional<SnapshotInfoResponse>> GetSnapshot(const std::string& gameName) const;
    // POST "session/?game_name=" with the whole manifest file as body: opens an update session;
    // absent for an empty answer.
    Task<std::optional<CreateSessionResponse>> CreateSession(const std::string& gameName,
                                                             const std::filesystem::path& stateFilePath) const;
    // DELETE "session/?session_id=": closes the session.
    Task<void> DeleteSession(const std::string& sessionId) const;
    // GET "download-file/?session_id=&file_path=": one file of the session, ready to be read once
    // its headers arrived. A 429 answer is retried once after its "X-Retry-After" milliseconds.
    // The body must arrive within BodyDeadline of the limits' largest size.
    Task<std::shared_ptr<DownloadStream>> DownloadFile(const std::string& sessionId, const std::string& fileName,
                                                       DownloadLimits limits = {}) const;
    // How long the body of a download of at most `maxBytes` (0 to DownloadLimits::LargestFile) may
    // take once its headers arrived.
    std::chrono::milliseconds BodyDeadline(int64_t maxBytes) const;

    // Tests: every service created from now on speaks plain HTTP to 127.0.0.1 at the port, with
    // the given timeout and body pace, until ResetEndpointForTests.
    static void UseLoopbackEndpointForTests(uint16_t port,
                                            std::chrono::milliseconds timeout = ClientConfigurator,
                                            DownloadBodyPace pace = {});
    // Tests: back to the endpoint of the build settings.
    static void ResetEndpointForTests();

private:
    // A request to `url` with the client's timeout and protocols.
    HttpRequest NewRequest(std::string method, std::string url) const;

    std::string baseAddress_;
    std::chrono::milliseconds timeout_ = ClientConfigurator;
    DownloadBodyPace pace_;
    bool plainHttp_ = false;
};

}  // namespace tarnovia
