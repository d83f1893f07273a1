/*
 * Builds and sends the update service's requests: the snapshot query, opening and closing a
 * session, and file downloads. The constructor fixes the base address once, from the settings or
 * from a loopback override that tests set beforehand, so an override affects only services created
 * after it. Each request is built on the calling thread and sent from a Task worker. REST calls go
 * through ExecuteOrThrow with a JSON reader, while a download hands back the open stream after at
 * most one retry on status 429.
 */
#include "shared/updater/UpdatesService.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

#include "VantorelSettings.h"
#include "shared/updater/HttpStatus.h"
#include "shared/updater/UpdatesJson.h"

namespace tarnovia {
namespace {

struct LoopbackOverride {
    bool Active = false;
    uint16_t Port = 0;
    std::chrono::milliseconds Timeout = UpdatesService::ClientConfigurator;
    DownloadBodyPace Pace;
};

// Guards loopbackOverride between the test setters and the constructor.
std::mutex overrideLock;
LoopbackOverride loopbackOverride;

bool IsUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// Percent-encodes every byte but the unreserved characters and those in `keep`.
std::string PercentEncode(std::string_view text, std::string_view keep = {}) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte) || keep.find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            // Each other byte becomes "%" and two upper-case hex digits: a blank (0x20) gives
            // "%20", "&" gives "%26", and each byte of a non-ASCII UTF-8 character is encoded on
            // its own.
            encoded += '%';
            encoded += Hex[byte >> 4];
            encoded += Hex[byte & 0x0F];
        }
    }
    return encoded;
}

// The REST layer's address of a relative path: base and path joined by exactly one "/".
std::string JoinPath(const std::string& base, const std::string& relative) { return base + "/" + relative; }

// A relative reference resolved against the base as a browser would: it takes the place of the
// base's last path segment.
std::string ResolveRelative(const std::string& base, const std::string& relative) {
    return base.substr(0, base.rfind('/') + 1) + relative;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    // A missing or unreadable manifest fails the session task with this filesystem_error instead
    // of a REST failure.
    if (!stream) {
        throw std::filesystem::filesystem_error("cannot open the manifest", path,
                                                std::make_error_code(std::errc::no_such_file_or_directory));
    }
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Sends a REST request; a transport failure, a non-2xx status or an answer the reader rejects
// raises RestRequestFailedException.
template <typename Reader>
auto ExecuteOrThrow(const HttpRequest& request, Reader read) {
    HttpResponse response = HttpTransfer::Send(request);
    auto failure = [&response](const std::string& text) {
        return RestRequestFailedException(response.Status, HttpStatus::Name(response.Status), response.Reason, text);
    };
    // The transport error is checked first; for a plain non-2xx status the text is empty, and the
    // status and reason carry the cause.
    if (!response.TransportError.empty() || !HttpStatus::IsSuccess(response.Status)) {
        throw failure(response.TransportError);
    }
    try {
        return read(response.Body);
    } catch (const JsonReadException& error) {
        throw failure(error.what());
    }
}

// "X-Retry-After" as whole milliseconds: digits with an optional sign and surrounding blanks.
std::chrono::milliseconds RetryDelay(const std::optional<std::string>& header) {
    if (!header) throw DownloadFailedException("The update service asked to retry the download without an X-Retry-After header.");
    std::string_view text = *header;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // from_chars accepts no leading "+", so it is dropped here: " +1500 " gives 1500 ms, while
    // "1.5" or "1500ms" fail because the number must fill the whole text.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw DownloadFailedException("The update service's X-Retry-After \"" + *header + "\" is not a whole number.");
    }
    if (value < 0) throw DownloadFailedException("The update service's X-Retry-After \"" + *header + "\" is negative.");
    // A number beyond long long already failed above as not a whole number; one that fits but
    // exceeds MaxRetryDelay fails here.
    if (value > UpdatesService::MaxRetryDelay.count()) {
        throw DownloadFailedException("The update service's X-Retry-After \"" + *header + "\" asks for too long a wait.");
    }
    return std::chrono::milliseconds(value);
}

// Waits out a retry delay in short slices, so that an abort ends the wait at once.
void WaitUnlessAborted(std::chrono::milliseconds delay, const std::atomic<bool>* abort) {
    constexpr std::chrono::milliseconds Slice{50};
    auto end = std::chrono::steady_clock::now() + delay;
    while (true) {
        // The flag is checked before every slice, also for a zero delay, so an abort ends the wait
        // within about one slice with OperationCanceledException.
        if (abort && abort->load()) throw OperationCanceledException();
        auto now = std::chrono::steady_clock::now();
        if (now >= end) return;
        // The last slice shrinks to the time left: a 120 ms delay sleeps 50, 50, then 20 ms.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(Slice, end - now));
    }
}

}  // namespace

UpdatesService::UpdatesService() : baseAddress_(vantorel::settings::UpdateEndpoint) {
    {
        std::lock_guard lock(overrideLock);
        if (loopbackOverride.Active) {
            // The override replaces address, timeout and pace, and permits plain HTTP for this
            // service.
            baseAddress_ = "http://127.0.0.1:" + std::to_string(loopbackOverride.Port);
            timeout_ = loopbackOverride.Timeout;
            pace_ = loopbackOverride.Pace;
            plainHttp_ = true;
        }
    }
    while (!baseAddress_.empty() && baseAddress_.back() == '/') baseAddress_.pop_back();
    baseAddress_ += "/v1/updates";
}

// Every request carries this service's timeout and plain-HTTP permission; callers add headers,
// body and download limits.
HttpRequest UpdatesService::NewRequest(std::string method, std::string url) const {
    HttpRequest request;
    request.Method = std::move(method);
    request.Url = std::move(url);
    request.Timeout = timeout_;
    request.PlainHttpAllowed = plainHttp_;
    return request;
}

void UpdatesService::UseLoopbackEndpointForTests(uint16_t port, std::chrono::milliseconds timeout,
                                                 DownloadBodyPace pace) {
    std::lock_guard lock(overrideLock);
    // Replaces the whole override, a previous port included; ResetEndpointForTests restores the
    // defaults with Active false.
    loopbackOverride = {true, port, timeout, pace};
}

std::chrono::milliseconds UpdatesService::BodyDeadline(int64_t maxBytes) const {
    // Negative sizes count as 0 and sizes above LargestFile as LargestFile; a rate below 1 counts
    // as 1, so the division is never by zero.
    int64_t bytes = std::clamp<int64_t>(maxBytes, 0, DownloadLimits::LargestFile);
    int64_t rate = std::max<int64_t>(pace_.BytesPerSecond, 1);
    // Dividing before multiplying avoids forming bytes*1000: 2500 bytes at 1000 bytes/s give
    // 2*1000 + 500*1000/1000 = 2500 ms, added to BaseTime.
    return pace_.BaseTime + std::chrono::milliseconds(bytes / rate * 1000 + bytes % rate * 1000 / rate);
}

void UpdatesService::ResetEndpointForTests() {
    std::lock_guard lock(overrideLock);
    loopbackOverride = {};
}

Task<std::optional<SnapshotInfoResponse>> UpdatesService::GetSnapshot(const std::string& gameName) const {
    // The game name is a query value, so it is fully percent-encoded, "/" included.
    HttpRequest request = NewRequest("GET", JoinPath(baseAddress_, "snapshot/?game_name=" + PercentEncode(gameName)));
    return Task<std::optional<SnapshotInfoResponse>>::Run(
        [request] { return ExecuteOrThrow(request, [](const std::string& body) { return UpdatesJson::ReadSnapshot(body); }); });
}

Task<std::optional<CreateSessionResponse>> UpdatesService::CreateSession(const std::string& gameName,
                                                                         const std::filesystem::path& stateFilePath) const {
    HttpRequest request = NewRequest("POST", JoinPath(baseAddress_, "session/?game_name=" + PercentEncode(gameName)));
    request.Headers.push_back("Content-Type: application/octet-stream");
    return Task<std::optional<CreateSessionResponse>>::Run([request, stateFilePath]() mutable {
        // The manifest is read when the task runs on the worker, so its content at that moment is
        // sent.
        request.Body = ReadWholeFile(stateFilePath);
        return ExecuteOrThrow(request, [](const std::string& body) { return UpdatesJson::ReadCreateSession(body); });
    });
}

Task<void> UpdatesService::DeleteSession(const std::string& sessionId) const {
    HttpRequest request = NewRequest("DELETE", JoinPath(baseAddress_, "session/?session_id=" + PercentEncode(sessionId)));
    // The answer body is ignored; only transport and status decide the outcome.
    return Task<void>::Run([request] { ExecuteOrThrow(request, [](const std::string&) {}); });
}

Task<std::shared_ptr<DownloadStream>> UpdatesService::DownloadFile(const std::string& sessionId,
                                                                   const std::string& fileName,
                                                                   DownloadLimits limits) const {
    // Identifier and name go in as they are, slashes included; only bytes that would change the
    // meaning of the address ("&", "#", "+", "%", blanks, non-ASCII) are percent-encoded.
    std::string relative = "updates/download-file/?session_id=" + PercentEncode(sessionId, "/") +
                           "&file_path=" + PercentEncode(fileName, "/");
    HttpRequest request = NewRequest("GET", ResolveRelative(baseAddress_, relative));
    // The body deadline follows the announced byte limit, and the abort flag goes with the request
    // so the transfer can end early.
    request.BodyTimeout = BodyDeadline(limits.MaxBytes);
    request.Abort = limits.Abort;
    return Task<std::shared_ptr<DownloadStream>>::Run([request, fileName]() -> std::shared_ptr<DownloadStream> {
        std::shared_ptr<DownloadStream> stream = HttpTransfer::OpenDownload(request);
        // Only one retry: a second 429 reaches the status check below and fails. The first stream
        // is released before waiting, so it is not held open during the delay.
        if (stream->Status() == 429) {
            std::chrono::milliseconds delay = RetryDelay(stream->Header("X-Retry-After"));
            stream.reset();
            WaitUnlessAborted(delay, request.Abort);
            stream = HttpTransfer::OpenDownload(request);
        }
        // A status outside success after the possible retry throws with the file name; otherwise
        // the open stream is returned to the caller.
        if (!HttpStatus::IsSuccess(stream->Status())) {
            throw DownloadFailedException("The update service answered the download of " + fileName + " with " +
                                          HttpStatus::Name(stream->Status()) + " (" + stream->Reason() + ").");
        }
        return stream;
    });
}

}  // namespace tarnovia
