// A tiny HTTP/1.1 server on 127.0.0.1 for the tests of the update client and the update screens.
// It takes one connection at a time, reads one request, answers it through the test's handler and
// closes the connection. Every wait is bounded: it stops when destroyed, and by itself after a
// minute.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tarnovia::testing {

class LoopbackHttpServer {
public:
    struct Request {
        std::string Method;
        // The request target as sent ("/v1/updates/snapshot/?game_name=x").
        std::string Target;
        // The target's path and its decoded query values.
        std::string Path;
        std::map<std::string, std::string> Query;
        std::vector<std::pair<std::string, std::string>> Headers;
        std::string Body;

        // The first value of a header, its name matched without regard to letter case.
        std::optional<std::string> Header(std::string_view name) const;
    };

    struct Response {
        int Status = 200;
        std::string Reason = "OK";
        std::vector<std::pair<std::string, std::string>> Headers{};
        std::string Body{};
        // Waits this long before answering.
        std::chrono::milliseconds Delay{0};
        // Keeps the connection open without a word until the client gives up.
        bool NeverAnswer = false;
        // Announces the whole body but sends only this many bytes of it, then closes.
        std::optional<std::size_t> CutAfter{};
        // Sends this many bytes of the body, then holds the connection open without a word until
        // the client gives up.
        std::optional<std::size_t> StallAfter{};
        // Sends the body one byte at a time, this long apart.
        std::chrono::milliseconds BytePause{0};
        // Leaves Content-Length out: the body ends when the connection closes.
        bool NoContentLength = false;
        // Leaves Content-Length out and sends the body over and over until the client gives up.
        bool Endless = false;
    };

    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // The port it listens on.
    uint16_t Port() const { return port_; }
    // Every request received so far, in order.
    std::vector<Request> Requests() const;

private:
    void Run();
    void Serve(int connection);
    bool ReadRequest(int connection, Request& request);
    bool SendAll(int connection, std::string_view bytes);
    void SendBody(int connection, const Response& response);
    void HoldUntilClosed(int connection);
    // Waits, but no longer than the server runs.
    void Pause(std::chrono::milliseconds duration);
    bool Running() const;

    Handler handler_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::chrono::steady_clock::time_point deadline_;
    mutable std::mutex lock_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace tarnovia::testing
