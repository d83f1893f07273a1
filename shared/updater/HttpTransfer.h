// HTTP exchanges of the update client over libcurl: one whole request and answer, or a download
// whose body is read as a stream after its headers arrived. TLS peer and host verification stay
// on; only HTTPS is spoken unless the request allows plain HTTP (the loopback test endpoint).
// Redirects are not followed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnovia {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string Method = "GET";
    std::string Url;
    // Extra request header lines, "Name: value".
    std::vector<std::string> Headers;
    // Sent as the request body by POST.
    std::string Body;
    // Whole exchange for SendHttp; until the headers for OpenDownload. Also bounds the connection.
    std::chrono::milliseconds Timeout{5000};
    bool PlainHttpAllowed = false;
    // Largest answer body SendHttp keeps; a longer one fails the exchange.
    std::size_t MaxBodyBytes = 16u << 20;
    // Downloads: how long the body may take once the headers arrived; zero for no bound but the
    // stall limit.
    std::chrono::milliseconds BodyTimeout{0};
    // Downloads: once another thread sets it, waiting for the headers or for body bytes ends at
    // once with OperationCanceledException.
    const std::atomic<bool>* Abort = nullptr;
};

struct HttpResponse {
    // 0 when no answer arrived.
    long Status = 0;
    std::string Reason;
    HttpHeaders Headers;
    std::string Body;
    // Empty when the exchange completed; otherwise what went wrong on the way.
    std::string TransportError;

    // The first value of a header, its name matched without regard to letter case.
    std::optional<std::string> Header(std::string_view name) const;
};

// The body of a download, read after its headers arrived. Reading blocks until bytes come, the
// body ends, or the transfer fails (DownloadFailedException: broken off, no byte for
// StallTimeout, or past the request's BodyTimeout) or is aborted (OperationCanceledException);
// bytes are held back in at most one buffer's worth while the reader is busy.
class DownloadStream {
public:
    struct Transfer;

    explicit DownloadStream(std::unique_ptr<Transfer> transfer);
    ~DownloadStream();
    DownloadStream(const DownloadStream&) = delete;
    DownloadStream& operator=(const DownloadStream&) = delete;

    // The answer's status.
    long Status() const;
    // The answer's reason phrase (empty under HTTP/2).
    const std::string& Reason() const;
    // The first value of an answer header, its name matched without regard to letter case.
    std::optional<std::string> Header(std::string_view name) const;
    // Reads up to buffer.size() bytes; 0 once the body has ended.
    std::size_t Read(std::span<uint8_t> buffer);

private:
    std::unique_ptr<Transfer> transfer_;
};

class HttpTransfer {
public:
    // Sends the request and waits for the whole answer; never throws for network failures, which
    // come back in HttpResponse::TransportError.
    static HttpResponse Send(const HttpRequest& request);
    // Sends a GET request and returns once the answer's headers arrived; a transport failure or
    // no headers within the request's timeout throws DownloadFailedException, the request's abort
    // flag OperationCanceledException.
    static std::unique_ptr<DownloadStream> OpenDownload(const HttpRequest& request);
    // How long a download may go without a byte before it is given up.
    static constexpr std::chrono::seconds StallTimeout{30};
    // Frees what the TLS library keeps for the calling thread (its error queue and the like); a
    // later transfer on the thread makes it again. A worker calls it once its transfers are done
    // and before it makes its outcome known: the program may end as soon as it is known, and the
    // library's teardown at the end frees the calling thread's share only.
    static void ReleaseThreadState();
};

}  // namespace tarnovia
