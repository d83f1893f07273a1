/*
 * Runs an HTTP/1.1 server on a background thread started by the constructor, one connection at a
 * time. Run accepts a connection, Serve reads one request through ReadRequest, records it under
 * lock_, asks the test's handler for a response and writes it through SendAll and SendBody, then
 * the connection is closed. Every poll and sleep lasts at most SliceMs and rechecks Running, so
 * stop_ or the deadline ends any wait within about a slice. The Response fields pick the
 * misbehaviour: delays, silence, short or stalled bodies, slow bytes or an unbounded body.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace tarnovia::testing {
namespace {

using Clock = std::chrono::steady_clock;

// How long the server lives at most, and how long one wait lasts before it looks at the clock.
constexpr std::chrono::seconds Lifetime{60};
constexpr int SliceMs = 50;
// Once more than this many bytes (4 MiB) have arrived, reading stops, and the request is dropped
// unanswered unless its head and full body are already in.
constexpr std::size_t MaxRequestBytes = 4u << 20;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string PercentDecode(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' followed by two more characters is read as a hex byte, so "a%20b" gives "a b"; a
        // '+' is kept as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

void SplitTarget(LoopbackHttpServer::Request& request) {
    std::size_t question = request.Target.find('?');
    request.Path = request.Target.substr(0, question);
    if (question == std::string::npos) return;
    // Pairs are split at '&' and at their first '='; a name without '=' maps to an empty value,
    // and a name given twice keeps its last value.
    std::string_view query = std::string_view(request.Target).substr(question + 1);
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        std::size_t equals = pair.find('=');
        request.Query[PercentDecode(pair.substr(0, equals))] =
            equals == std::string_view::npos ? std::string() : PercentDecode(pair.substr(equals + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
}

}  // namespace

std::optional<std::string> LoopbackHttpServer::Request::Header(std::string_view name) const {
    for (const auto& [key, value] : Headers) {
        if (SameIgnoringCase(key, name)) return value;
    }
    return std::nullopt;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    // Binding port 0 lets the system pick a free port, which getsockname then reads back into
    // address.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the loopback test server cannot listen");
    }
    port_ = ntohs(address.sin_port);
    deadline_ = Clock::now() + Lifetime;
    // The thread starts last, after port_ and deadline_ are set, since Run reads the deadline
    // through Running.
    thread_ = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop_ = true;
    // The join waits for the handler call under way and then at most about one SliceMs; the
    // listener is closed only after it, so Run never polls a closed descriptor.
    thread_.join();
    ::close(listener_);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(lock_);
    return requests_;
}

bool LoopbackHttpServer::Running() const { return !stop_ && Clock::now() < deadline_; }

void LoopbackHttpServer::Run() {
    while (Running()) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, SliceMs) <= 0) continue;
        // The connection is non-blocking, so every read and write on it waits through poll and
        // stays bounded by the slice.
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) continue;
        Serve(connection);
        ::close(connection);
    }
}

void LoopbackHttpServer::Serve(int connection) {
    Request request;
    if (!ReadRequest(connection, request)) return;
    {
        std::lock_guard lock(lock_);
        // The request is recorded before the handler runs, so it is listed even when no answer is
        // ever sent.
        requests_.push_back(request);
    }
    Response response = handler_(request);
    Pause(response.Delay);
    if (response.NeverAnswer) {
        HoldUntilClosed(connection);
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.Status) + " " + response.Reason + "\r\n";
    for (const auto& [name, value] : response.Headers) head += name + ": " + value + "\r\n";
    // Endless and NoContentLength responses carry no length, so the client can find the body's end
    // only when the connection closes.
    if (!response.NoContentLength && !response.Endless) {
        head += "Content-Length: " + std::to_string(response.Body.size()) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (SendAll(connection, head)) SendBody(connection, response);
}

void LoopbackHttpServer::SendBody(int connection, const Response& response) {
    if (response.Endless) {
        // Repeats the body until a send fails or the server stops; an empty body sends nothing and
        // returns at once.
        while (!response.Body.empty() && SendAll(connection, response.Body)) {
        }
        return;
    }
    // The bytes sent are the fewest of the body, CutAfter and StallAfter: a 100-byte body with
    // CutAfter 40 sends 40 bytes under a Content-Length of 100, then returns so the caller closes.
    std::size_t size = std::min({response.Body.size(), response.CutAfter.value_or(response.Body.size()),
                                 response.StallAfter.value_or(response.Body.size())});
    std::string_view body = std::string_view(response.Body).substr(0, size);
    if (response.BytePause.count() == 0) {
        if (!SendAll(connection, body)) return;
    } else {
        for (std::size_t i = 0; i < body.size(); ++i) {
            // The pause goes between bytes, not before the first one.
            if (i > 0) Pause(response.BytePause);
            if (!SendAll(connection, body.substr(i, 1))) return;
        }
    }
    if (response.StallAfter) HoldUntilClosed(connection);
}

// Reads the head up to its blank line, then as many body bytes as Content-Length announces.
bool LoopbackHttpServer::ReadRequest(int connection, Request& request) {
    std::string data;
    std::size_t headEnd = std::string::npos;
    std::size_t bodyLength = 0;
    char buffer[16384];
    while (Running() && data.size() < MaxRequestBytes) {
        // Done once the head and every announced body byte are in: with the blank line at offset
        // 100 and Content-Length 5, that is at least 109 bytes.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodyLength) break;
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, SliceMs) <= 0) continue;
        ssize_t count = ::recv(connection, buffer, sizeof(buffer), 0);
        // Zero means the client closed before a whole request arrived; such a request is not
        // recorded.
        if (count <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(count));
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::size_t lineEnd = data.find("\r\n");
            std::string first = data.substr(0, lineEnd);
            std::size_t space = first.find(' ');
            request.Method = first.substr(0, space);
            // The target lies between the first and the last space of the request line, so in "GET
            // /a?b=1 HTTP/1.1" it is "/a?b=1".
            request.Target = first.substr(space + 1, first.rfind(' ') - space - 1);
            for (std::size_t at = lineEnd + 2; at < headEnd;) {
                std::size_t end = data.find("\r\n", at);
                std::string line = data.substr(at, end - at);
                std::size_t colon = line.find(':');
                std::string value = line.substr(colon + 1);
                // Leading spaces of a header value are dropped; trailing ones are kept.
                value.erase(0, value.find_first_not_of(' '));
                request.Headers.emplace_back(line.substr(0, colon), value);
                at = end + 2;
            }
            // Content-Length is found without regard to letter case; without it the body is taken
            // as empty.
            if (auto length = request.Header("Content-Length")) bodyLength = std::stoul(*length);
        }
    }
    if (headEnd == std::string::npos || data.size() < headEnd + 4 + bodyLength) return false;
    request.Body = data.substr(headEnd + 4, bodyLength);
    SplitTarget(request);
    return true;
}

void LoopbackHttpServer::Pause(std::chrono::milliseconds duration) {
    Clock::time_point end = Clock::now() + duration;
    while (Running() && Clock::now() < end) {
        std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(SliceMs), end - Clock::now()));
    }
}

// Whether every byte went out before the client closed the connection or the server stopped.
bool LoopbackHttpServer::SendAll(int connection, std::string_view bytes) {
    while (!bytes.empty() && Running()) {
        pollfd waiting{connection, POLLOUT, 0};
        if (::poll(&waiting, 1, SliceMs) <= 0) continue;
        // MSG_NOSIGNAL makes a send to a closed client fail with an error instead of raising
        // SIGPIPE.
        ssize_t count = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (count <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return bytes.empty();
}

void LoopbackHttpServer::HoldUntilClosed(int connection) {
    char buffer[256];
    while (Running()) {
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, SliceMs) <= 0) continue;
        // Received bytes are discarded; only the client closing, a receive error or the server
        // stopping ends the hold.
        if (::recv(connection, buffer, sizeof(buffer), 0) <= 0) return;
    }
}

}  // namespace tarnovia::testing
