/*
 * Runs HTTP exchanges through libcurl, with every callback reporting into one Exchange record that
 * both paths share. Configure builds an easy handle whose header and write callbacks fill that
 * record. Send runs the handle to completion with curl_easy_perform and copies the record into an
 * HttpResponse. OpenDownload instead adds the handle to a multi handle and pumps it on the calling
 * thread until a final answer's headers are in. It then hands the Transfer to a DownloadStream,
 * whose Read keeps pumping while it drains held bytes, pausing and resuming libcurl as that hold
 * fills and empties.
 */
#include "shared/updater/HttpTransfer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include <curl/curl.h>
#include <openssl/crypto.h>

#include "shared/updater/UpdateExceptions.h"

namespace tarnovia {
namespace {

using Clock = std::chrono::steady_clock;

// A streaming download holds back at most this many bytes before it pauses the transfer.
constexpr std::size_t StreamHoldBytes = 64 * 1024;
// Longest single wait for network activity, so deadlines are noticed in time.
constexpr std::chrono::milliseconds PollSlice{100};

// call_once makes libcurl's global setup run exactly once for the process, before the first easy
// handle, even when several threads start transfers at the same time.
void EnsureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The back is also stripped of CR and LF because libcurl hands each header line over with its line
// ending still attached.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// The first matching pair wins, and its value is returned as a copy.
std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (SameNameIgnoringCase(key, name)) return value;
    }
    return std::nullopt;
}

// What one exchange collects from libcurl's callbacks.
struct Exchange {
    // The code from the latest status line. Send replaces it with the code libcurl reports.
    long Status = 0;
    std::string Reason;
    HttpHeaders Headers;
    // Becomes true only at the blank line after a final answer; OpenDownload waits on it.
    bool HeadersDone = false;

    // Whole answers keep the body up to a limit; streams hold bytes until they are read.
    bool Streaming = false;
    std::size_t MaxBodyBytes = 0;
    std::string Body;
    std::vector<uint8_t> Pending;
    // Read advances this offset instead of erasing from the front, and clears the whole vector
    // once it is drained.
    std::size_t PendingOffset = 0;
    // Records that the write callback refused a chunk with a pause, so Read knows to resume the
    // transfer.
    bool Paused = false;

    // Set when a callback refused the transfer; takes the place of libcurl's text.
    std::string SinkError;
    // libcurl writes its detailed error text here. It is zero-filled, so a leading NUL means no
    // text was written.
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    std::size_t PendingBytes() const { return Pending.size() - PendingOffset; }
};

// A status line starts a new answer ("HTTP/1.1 404 Not Found"); a blank line ends the headers of a
// final (non-1xx) answer; other lines are "Name: value".
std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    // Returning the full length tells libcurl the line was taken; any other value would end the
    // transfer.
    std::size_t length = size * count;
    std::string_view line = Trim(std::string_view(data, length));
    // Every status line resets the collected headers. After "HTTP/1.1 100 Continue" followed by
    // "HTTP/1.1 200 OK", only the 200 answer's headers remain.
    if (line.starts_with("HTTP/")) {
        exchange.Headers.clear();
        exchange.HeadersDone = false;
        std::size_t codeStart = line.find(' ');
        std::string_view rest = codeStart == std::string_view::npos ? std::string_view() : line.substr(codeStart + 1);
        // For "HTTP/1.1 404 Not Found", rest is "404 Not Found", giving Status 404 and Reason "Not
        // Found". For "HTTP/2 200", rest is "200" and Reason stays empty.
        exchange.Status = std::strtol(std::string(rest.substr(0, 3)).c_str(), nullptr, 10);
        exchange.Reason = std::string(Trim(rest.size() > 3 ? rest.substr(3) : std::string_view()));
    } else if (line.empty()) {
        // The blank line ending a 1xx answer leaves HeadersDone false, since a final answer is
        // still to come.
        if (exchange.Status >= 200) exchange.HeadersDone = true;
    } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        // Lines without a colon are dropped. Repeated names are kept in arrival order, so
        // FindHeader returns the first.
        exchange.Headers.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
    }
    return length;
}

std::size_t OnBodyBytes(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    std::size_t length = size * count;
    if (!exchange.Streaming) {
        // The check runs before appending. With a 16 MiB limit and 16 MiB already held, one more
        // byte fails. Returning 0 makes libcurl stop with a write error, and TransportText shows
        // SinkError in place of that error.
        if (exchange.Body.size() + length > exchange.MaxBodyBytes) {
            exchange.SinkError = "The answer is longer than " + std::to_string(exchange.MaxBodyBytes) + " bytes.";
            return 0;
        }
        exchange.Body.append(data, length);
        return length;
    }
    // Only the bytes already held are checked, so a chunk is still accepted while fewer than 64
    // KiB are held, even if it takes the total past that. Once the hold reaches 64 KiB, the pause
    // leaves the chunk with libcurl, which delivers it again after the transfer is resumed.
    if (exchange.PendingBytes() >= StreamHoldBytes) {
        exchange.Paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    exchange.Pending.insert(exchange.Pending.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + length);
    return length;
}

// CURL is a plain void, so each handle kind gets a deleter of its own.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

long Milliseconds(std::chrono::milliseconds duration) { return static_cast<long>(duration.count()); }

// An easy handle set up for the request, reporting into `exchange`.
EasyHandle Configure(const HttpRequest& request, Exchange& exchange, HeaderList& headers) {
    EnsureCurl();
    EasyHandle easy(curl_easy_init());
    if (!easy) throw DownloadFailedException("The HTTP client could not be created.");
    CURL* handle = easy.get();
    const char* protocols = request.PlainHttpAllowed ? "http" : "https";
    curl_easy_setopt(handle, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Stops libcurl from using signals for its timeouts, which matters because transfers run on
    // worker threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Only the connect phase is bounded here. Send adds an overall limit, while a download relies
    // on its own header, body and stall deadlines.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(request.Timeout));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Tarnovia.Shared");
    // The buffer lives inside the exchange, so the exchange must outlive the handle. Send declares
    // the exchange before the handle, and Transfer cleans up its handles in its destructor body
    // before its members are destroyed.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, exchange.ErrorBuffer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBodyBytes);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    // The loopback test endpoint never goes through a proxy of the environment.
    if (request.PlainHttpAllowed) curl_easy_setopt(handle, CURLOPT_PROXY, "");
    if (request.Method == "POST") {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
        // The size is set first so the copy takes exactly Body.size() bytes, zero bytes included.
        // Because libcurl keeps its own copy, the request may go away afterwards.
        curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, request.Body.data());
    } else if (request.Method != "GET") {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
    }
    // An "Expect:" line with no value drops the "Expect: 100-continue" header that libcurl would
    // otherwise add to POST bodies.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const std::string& line : request.Headers) list = curl_slist_append(list, line.c_str());
    // libcurl does not copy the list, so the caller's HeaderList has to own it for as long as the
    // handle is in use.
    headers.reset(list);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list);
    return easy;
}

// Preference order: a callback's refusal text first, then libcurl's detailed buffer, then the
// generic text for the code.
std::string TransportText(const Exchange& exchange, CURLcode code) {
    if (!exchange.SinkError.empty()) return exchange.SinkError;
    if (exchange.ErrorBuffer[0] != '\0') return exchange.ErrorBuffer;
    return curl_easy_strerror(code);
}

}  // namespace

std::optional<std::string> HttpResponse::Header(std::string_view name) const { return FindHeader(Headers, name); }

HttpResponse HttpTransfer::Send(const HttpRequest& request) {
    Exchange exchange;
    exchange.MaxBodyBytes = request.MaxBodyBytes;
    HeaderList headers;
    HttpResponse response;
    EasyHandle easy;
    try {
        // Configure signals failure only with DownloadFailedException, which is turned into a
        // TransportError here so that Send itself does not throw.
        easy = Configure(request, exchange, headers);
    } catch (const DownloadFailedException& error) {
        response.TransportError = error.what();
        return response;
    }
    // The whole-exchange limit is set only here; OpenDownload never sets it, so a streamed body is
    // not cut off by it.
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, Milliseconds(request.Timeout));
    CURLcode code = curl_easy_perform(easy.get());
    // Overwrites the status parsed from the header lines with libcurl's own value, which stays 0
    // when no answer arrived.
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &response.Status);
    response.Reason = exchange.Reason;
    response.Headers = std::move(exchange.Headers);
    response.Body = std::move(exchange.Body);
    // On failure, any headers and body that did arrive are still returned alongside the error
    // text.
    if (code != CURLE_OK) response.TransportError = TransportText(exchange, code);
    return response;
}

void HttpTransfer::ReleaseThreadState() { OPENSSL_thread_stop(); }

// [SECTION] Streaming download over a multi handle, pumped by the reading thread.

struct DownloadStream::Transfer {
    Exchange State;
    HeaderList Headers;
    // Kept as raw pointers because the destructor must detach the easy handle from the multi
    // handle before either is cleaned up.
    CURL* Easy = nullptr;
    CURLM* Multi = nullptr;
    bool Done = false;
    CURLcode Result = CURLE_OK;
    const std::atomic<bool>* Abort = nullptr;
    // When the body must have ended; none for no bound but the stall limit.
    std::optional<Clock::time_point> BodyDeadline;
    std::chrono::milliseconds BodyTimeout{0};

    ~Transfer() {
        if (Multi && Easy) curl_multi_remove_handle(Multi, Easy);
        if (Easy) curl_easy_cleanup(Easy);
        if (Multi) curl_multi_cleanup(Multi);
    }

    // Lets libcurl move data and notes when the transfer has ended.
    void Step() {
        int running = 0;
        // The running count is not used; completion is taken from the info messages below.
        CURLMcode code = curl_multi_perform(Multi, &running);
        if (code != CURLM_OK) {
            Done = true;
            // A failure of the multi handle is turned into a failed result, with its text in
            // SinkError so that FailureText reports it.
            Result = CURLE_RECV_ERROR;
            State.SinkError = curl_multi_strerror(code);
            return;
        }
        int left = 0;
        // Drains every queued message, keeping the result only for this transfer's own handle.
        while (CURLMsg* message = curl_multi_info_read(Multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == Easy) {
                Done = true;
                Result = message->data.result;
            }
        }
    }

    // Waits for network activity, at most `limit`.
    void Wait(std::chrono::milliseconds limit) {
        // Each wait is capped at PollSlice. With 30 s left it still returns within 100 ms, so the
        // abort flag and the deadlines are checked at least that often.
        curl_multi_poll(Multi, nullptr, 0, static_cast<int>(std::min(limit, PollSlice).count()), nullptr);
    }

    std::string FailureText() const { return TransportText(State, Result); }

    // Stops a wait once another thread asked for it.
    void ThrowIfAborted() const {
        if (Abort && Abort->load()) throw OperationCanceledException();
    }
};

DownloadStream::DownloadStream(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}

DownloadStream::~DownloadStream() = default;

long DownloadStream::Status() const { return transfer_->State.Status; }

const std::string& DownloadStream::Reason() const { return transfer_->State.Reason; }

std::optional<std::string> DownloadStream::Header(std::string_view name) const {
    return FindHeader(transfer_->State.Headers, name);
}

std::size_t DownloadStream::Read(std::span<uint8_t> buffer) {
    Transfer& transfer = *transfer_;
    Exchange& state = transfer.State;
    // The stall deadline restarts with each call, so every Read may wait up to StallTimeout for
    // its first byte.
    Clock::time_point deadline = Clock::now() + HttpTransfer::StallTimeout;
    while (true) {
        transfer.ThrowIfAborted();
        if (state.PendingBytes() > 0) {
            // With 64 KiB held and a 16 KiB buffer, this returns 16384 bytes and moves
            // PendingOffset to 16384.
            std::size_t count = std::min(buffer.size(), state.PendingBytes());
            std::memcpy(buffer.data(), state.Pending.data() + state.PendingOffset, count);
            state.PendingOffset += count;
            if (state.PendingBytes() == 0) {
                state.Pending.clear();
                state.PendingOffset = 0;
                if (state.Paused) {
                    state.Paused = false;
                    // Resuming makes libcurl deliver the refused chunk to OnBodyBytes again, which
                    // can happen during a later Step of this Read loop.
                    curl_easy_pause(transfer.Easy, CURLPAUSE_CONT);
                }
            }
            return count;
        }
        // Done is looked at only once the hold is empty, so bytes that arrived before an error are
        // handed out before the failure is thrown.
        if (transfer.Done) {
            if (transfer.Result != CURLE_OK) {
                throw DownloadFailedException("The download broke off: " + transfer.FailureText());
            }
            return 0;
        }
        Clock::time_point now = Clock::now();
        if (now >= deadline) throw DownloadFailedException("The download stalled: no data for 30 seconds.");
        transfer.Step();
        if (state.PendingBytes() == 0 && !transfer.Done) {
            // The deadline bounds how long the body takes to arrive: bytes already in are handed
            // over however slowly the caller reads them.
            if (transfer.BodyDeadline && Clock::now() >= *transfer.BodyDeadline) {
                throw DownloadFailedException("The download took longer than " +
                                              std::to_string(transfer.BodyTimeout.count()) + " ms.");
            }
            // The wait ends at whichever comes first, the stall deadline or the body deadline.
            Clock::time_point until = transfer.BodyDeadline ? std::min(deadline, *transfer.BodyDeadline) : deadline;
            auto left = std::max(until - now, Clock::duration::zero());
            transfer.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(left));
        }
    }
}

std::unique_ptr<DownloadStream> HttpTransfer::OpenDownload(const HttpRequest& request) {
    auto transfer = std::make_unique<DownloadStream::Transfer>();
    transfer->State.Streaming = true;
    transfer->Abort = request.Abort;
    // Checked before any handle is made, so an abort that is already set costs no network work.
    transfer->ThrowIfAborted();
    // From here on the Transfer owns the easy handle, so if the multi setup below fails, its
    // destructor still cleans it up.
    transfer->Easy = Configure(request, transfer->State, transfer->Headers).release();
    transfer->Multi = curl_multi_init();
    if (!transfer->Multi || curl_multi_add_handle(transfer->Multi, transfer->Easy) != CURLM_OK) {
        throw DownloadFailedException("The HTTP client could not start the download.");
    }
    Clock::time_point deadline = Clock::now() + request.Timeout;
    while (true) {
        transfer->Step();
        // Checked before Done, so an answer whose headers and whole body arrive in the same step
        // still returns a stream, and Read drains it.
        if (transfer->State.HeadersDone) break;
        transfer->ThrowIfAborted();
        if (transfer->Done) throw DownloadFailedException("The download failed: " + transfer->FailureText());
        Clock::time_point now = Clock::now();
        if (now >= deadline) {
            throw DownloadFailedException("The update service sent no answer within " +
                                          std::to_string(request.Timeout.count()) + " ms.");
        }
        transfer->Wait(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
    }
    if (request.BodyTimeout.count() > 0) {
        transfer->BodyTimeout = request.BodyTimeout;
        // The body deadline counts from the moment the headers were complete, not from when the
        // request was sent.
        transfer->BodyDeadline = Clock::now() + request.BodyTimeout;
    }
    return std::make_unique<DownloadStream>(std::move(transfer));
}

}  // namespace tarnovia
