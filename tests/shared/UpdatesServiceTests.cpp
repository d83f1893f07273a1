// The update service client against a loopback server: the four requests with their addresses,
// query values and bodies; failures from statuses, bad answers, refused connections and timeouts;
// the one retry of a download answered with 429; downloads streamed to their end or broken off.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "VantorelSettings.h"
#include "shared/updater/HttpTransfer.h"
#include "shared/updater/UpdatesService.h"

namespace tarnovia {
namespace {

namespace fs = std::filesystem;
using Server = testing::LoopbackHttpServer;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A fixed seed of 7 makes every call with the same count return the same bytes; any byte value,
// NUL included, can occur, so binary content is checked end to end.
std::string RandomBytes(std::size_t count) {
    std::mt19937 random(7);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Reads in 64 KiB pieces until Read returns 0; an exception from Read passes to the caller, which
// the failure tests rely on.
std::string ReadAll(DownloadStream& stream) {
    std::string content;
    std::vector<uint8_t> buffer(65536);
    while (std::size_t count = stream.Read(buffer)) content.append(reinterpret_cast<char*>(buffer.data()), count);
    return content;
}

// Returns the what() text of any std::exception the call throws, or "(no failure)" when it
// returns, so one string compare checks both outcomes.
std::string FailureMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no failure)";
}

class UpdatesServiceTest : public ::testing::Test {
protected:
    // Runs after every test, so the next test, such as the production endpoint check, starts from
    // the reset endpoint rather than a loopback one.
    void TearDown() override { UpdatesService::ResetEndpointForTests(); }

    // A server answering with the handler, and a client pointed at it.
    UpdatesService Serve(Server::Handler handler, std::chrono::milliseconds timeout = UpdatesService::ClientConfigurator,
                         DownloadBodyPace pace = {}) {
        // Assigning server_ destroys any server from an earlier call, as loops call Serve once per
        // case; the endpoint is set before the UpdatesService is built, so the returned client
        // reaches this server's port.
        server_ = std::make_unique<Server>(std::move(handler));
        UpdatesService::UseLoopbackEndpointForTests(server_->Port(), timeout, pace);
        return UpdatesService();
    }

    std::vector<Server::Request> Requests() const { return server_->Requests(); }

    std::unique_ptr<Server> server_;
};

TEST_F(UpdatesServiceTest, TheProductionClientSpeaksHttpsToTheConfiguredEndpoint) {
    UpdatesService service;
    EXPECT_EQ(service.BaseAddress(), std::string(vantorel::settings::UpdateEndpoint) + "/v1/updates");
    EXPECT_EQ(service.BaseAddress().rfind("https://", 0), 0u);
}

TEST_F(UpdatesServiceTest, SnapshotAsksForThePackageByItsEncodedName) {
    UpdatesService service = Serve([](const Server::Request&) { return Server::Response{.Body = R"({"Game_Version":"1.5.0"})"}; });
    // The space becomes %20 and the & becomes %26, so the name stays one query value; the path
    // keeps its trailing slash before the ?.
    auto snapshot = service.GetSnapshot("Vantorel linux&x").Result();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->game_version->ToString(), "1.5.0");
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].Method, "GET");
    EXPECT_EQ(Requests()[0].Target, "/v1/updates/snapshot/?game_name=Vantorel%20linux%26x");
}

TEST_F(UpdatesServiceTest, AnEmptyAnswerIsNoSnapshot) {
    UpdatesService service = Serve([](const Server::Request&) { return Server::Response{}; });
    // An empty body reads as no snapshot rather than a failure, matching ReadSnapshot on an empty
    // string.
    EXPECT_FALSE(service.GetSnapshot("Vantorel-linux").Result());
}

TEST_F(UpdatesServiceTest, SessionSendsTheWholeManifestAndReadsTheDiff) {
    // The process id in the name keeps parallel processes apart; the file is removed right after
    // the call, before any ASSERT can end the test and leave it behind.
    fs::path manifest = fs::temp_directory_path() / ("updates-service-" + std::to_string(::getpid()) + ".dat");
    std::string bytes = RandomBytes(3000);
    std::ofstream(manifest, std::ios::binary) << bytes;
    UpdatesService service = Serve([](const Server::Request&) {
        return Server::Response{.Body = R"({"session_id":"s-9","total_download_bytes":"2048",)"
                                        R"("diff":{"Removed":[],"Added":[{"Type":1,"Name":"a.txt","Hash":"AA"}]}})"};
    });
    auto session = service.CreateSession("Vantorel-linux", manifest).Result();
    fs::remove(manifest);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->Session_Id, "s-9");
    EXPECT_EQ(session->total_download_bytes, 2048);
    EXPECT_EQ(session->Diff->Added->at(0).Name, "a.txt");
    EXPECT_FALSE(session->Diff->Changed);
    const Server::Request request = Requests().at(0);
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Target, "/v1/updates/session/?game_name=Vantorel-linux");
    EXPECT_EQ(request.Header("Content-Type"), "application/octet-stream");
    // The body equals the file byte for byte, including any NUL among the random bytes.
    EXPECT_EQ(request.Body, bytes);
}

TEST_F(UpdatesServiceTest, ClosingTheSessionSendsItsIdentifier) {
    UpdatesService service = Serve([](const Server::Request&) { return Server::Response{.Body = "ignored"}; });
    // The body "ignored" is not JSON and Result still returns, so a delete's answer is not read as
    // JSON.
    service.DeleteSession("a b").Result();
    EXPECT_EQ(Requests().at(0).Method, "DELETE");
    EXPECT_EQ(Requests().at(0).Target, "/v1/updates/session/?session_id=a%20b");
}

TEST_F(UpdatesServiceTest, DownloadStreamsTheWholeFileWithTheNameSentUnchanged) {
    // 700 KiB takes several of ReadAll's 64 KiB reads, and the slashes in the file path stay
    // unencoded in the target.
    std::string content = RandomBytes(700 * 1024);
    UpdatesService service = Serve([&content](const Server::Request&) { return Server::Response{.Body = content}; });
    auto stream = service.DownloadFile("s-1", "data/sounds/Menu/Click.ogg").Result();
    EXPECT_EQ(ReadAll(*stream), content);
    EXPECT_EQ(Requests().at(0).Target, "/v1/updates/download-file/?session_id=s-1&file_path=data/sounds/Menu/Click.ogg");
}

TEST_F(UpdatesServiceTest, ReservedCharactersOfADownloadNameAreEncoded) {
    UpdatesService service = Serve([](const Server::Request&) { return Server::Response{.Body = "x"}; });
    service.DownloadFile("s&1", "a b/c#d+e%.txt").Result();
    const Server::Request request = Requests().at(0);
    // Space, &, #, + and % are encoded while / is kept, and the server decodes file_path back to
    // the exact name.
    EXPECT_EQ(request.Target, "/v1/updates/download-file/?session_id=s%261&file_path=a%20b/c%23d%2Be%25.txt");
    EXPECT_EQ(request.Query.at("file_path"), "a b/c#d+e%.txt");
}

// MessageStart is the expected prefix: the status name, or its number when it has none, then the
// reason in brackets.
struct RestFailureCase {
    int Status;
    const char* Reason;
    const char* Body;
    const char* MessageStart;
};

// 299 counts as success (299 / 100 == 2), so its truncated JSON and the 200 with version "one"
// fail while reading and add the reader's text after the prefix; 404, 500 and 429 fail on the
// status alone.
TEST_F(UpdatesServiceTest, FailedRestRequestsNameTheStatusReasonAndError) {
    const std::vector<RestFailureCase> cases = {
        {404, "Not Found", "", "NotFound (Not Found). "},
        {500, "Internal Server Error", "{}", "InternalServerError (Internal Server Error). "},
        {429, "Too Many Requests", "", "TooManyRequests (Too Many Requests). "},
        {299, "Odd", "{\"game_version\":", "299 (Odd). "},
        {200, "OK", "{\"game_version\":\"one\"}", "OK (OK). "},
    };
    for (const RestFailureCase& entry : cases) {
        SCOPED_TRACE(entry.Status);
        UpdatesService service = Serve([&entry](const Server::Request&) {
            return Server::Response{.Status = entry.Status, .Reason = entry.Reason, .Body = entry.Body};
        });
        std::string message = FailureMessage([&service] { service.GetSnapshot("Vantorel-linux").Result(); });
        EXPECT_EQ(message.rfind(entry.MessageStart, 0), 0u) << message;
        // A bad answer adds the reader's text; a plain status failure adds nothing.
        EXPECT_EQ(message.size() > std::string(entry.MessageStart).size(), entry.Status / 100 == 2) << message;
    }
}

TEST_F(UpdatesServiceTest, ARestRequestFailsAsRestRequestFailedException) {
    UpdatesService service = Serve([](const Server::Request&) { return Server::Response{.Status = 503, .Reason = "Busy"}; });
    try {
        service.DeleteSession("s").Result();
        FAIL() << "no failure";
    } catch (const RestRequestFailedException& error) {
        // The exception keeps the numeric status, and the message uses the server's reason "Busy"
        // rather than a standard phrase for 503.
        EXPECT_EQ(error.Status(), 503);
        EXPECT_STREQ(error.what(), "ServiceUnavailable (Busy). ");
    }
}

TEST_F(UpdatesServiceTest, AnAnswerLongerThanTheLimitFails) {
    // Only the server is used here; the request is built by hand to test HttpTransfer's body limit
    // directly.
    Serve([](const Server::Request&) { return Server::Response{.Body = std::string(1001, ' ')}; });
    HttpRequest request;
    request.Url = "http://127.0.0.1:" + std::to_string(server_->Port()) + "/";
    request.PlainHttpAllowed = true;
    request.MaxBodyBytes = 1000;
    HttpResponse response = HttpTransfer::Send(request);
    // 1001 bytes against a limit of 1000 fail with a transport error, while a limit of 1001
    // passes, so a body exactly at the limit is accepted.
    EXPECT_EQ(response.TransportError, "The answer is longer than 1000 bytes.");
    request.MaxBodyBytes = 1001;
    EXPECT_EQ(HttpTransfer::Send(request).Body.size(), 1001u);
}

TEST_F(UpdatesServiceTest, PlainHttpIsRefusedUnlessTheTestEndpointAllowsIt) {
    Serve([](const Server::Request&) { return Server::Response{.Body = "{}"}; });
    HttpRequest request;
    request.Url = "http://127.0.0.1:" + std::to_string(server_->Port()) + "/v1/updates/snapshot/";
    // Without PlainHttpAllowed the http address is refused before anything is sent: status 0, an
    // error text, and no request recorded by the server.
    HttpResponse response = HttpTransfer::Send(request);
    EXPECT_EQ(response.Status, 0);
    EXPECT_NE(response.TransportError, "");
    EXPECT_TRUE(Requests().empty());
}

TEST_F(UpdatesServiceTest, NoServerListeningFailsWithStatusZero) {
    // A port held by a socket that does not listen refuses every connection.
    int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding with port 0 lets the system pick a free port, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    UpdatesService::UseLoopbackEndpointForTests(ntohs(address.sin_port));
    UpdatesService service;
    std::string message = FailureMessage([&service] { service.GetSnapshot("Vantorel-linux").Result(); });
    ::close(holder);
    // Status 0 and an empty reason form the prefix "0 (). ", and the transport's error text must
    // follow it.
    EXPECT_EQ(message.rfind("0 (). ", 0), 0u) << message;
    EXPECT_GT(message.size(), 6u);
}

// The blocks the TLS library holds, counted through its allocation hooks.
std::atomic<long> tlsLibraryBlocks{0};
// Counts each block the library's allocation hook hands out; a failed allocation is not counted.
void* CountedMalloc(std::size_t size, const char*, int) {
    void* block = std::malloc(size);
    if (block) ++tlsLibraryBlocks;
    return block;
}
void* CountedRealloc(void* old, std::size_t size, const char*, int) {
    void* block = std::realloc(old, size);
    // A realloc counts a block only when it starts one from null; resizing an existing block keeps
    // the count.
    if (!old && block) ++tlsLibraryBlocks;
    return block;
}
void CountedFree(void* block, const char*, int) {
    // Freeing null changes no count.
    if (block) --tlsLibraryBlocks;
    std::free(block);
}

// Holds a thread in its own clean-up, after its work, until the program's end has begun.
pthread_key_t holdAtThreadEnd;
// Starts at 0, so the thread-end clean-up blocks until the exit handler releases it.
std::binary_semaphore threadEndReleased(0);

// In a process of its own: an update task's worker is still ending (its thread's clean-up not yet
// run) when the program ends, as when the program ends right after taking the task's result. The
// program's end tears the TLS library down; the block it kept for that thread must be gone by
// then, or it is lost.
[[noreturn]] void EndTheProgramWhileAWorkerIsEnding() {
    ::alarm(30);
    // Exit code 2 marks a process where the library had already allocated, when the hooks can no
    // longer be installed.
    if (!CRYPTO_set_mem_functions(CountedMalloc, CountedRealloc, CountedFree)) {
        std::fprintf(stderr, "the TLS library was in use before the test\n");
        std::_Exit(2);
    }
    // Made before the library's own per-thread keys, so this clean-up runs before theirs.
    ::pthread_key_create(&holdAtThreadEnd, [](void*) { threadEndReleased.acquire(); });
    // Registered before the library's own exit handler, so it runs after the library is torn down.
    std::atexit([] {
        // The count is taken while the worker is still held in its thread-end clean-up, so it
        // shows what the library's teardown left for that thread; _Exit then ends the process
        // without further handlers, with 0 only when nothing was left.
        long left = tlsLibraryBlocks.load();
        threadEndReleased.release();
        if (left != 0) std::fprintf(stderr, "%ld block(s) of the TLS library outlived its clean-up\n", left);
        std::_Exit(left == 0 ? 0 : 1);
    });
    // A bound port that does not listen makes the request fail quickly with status 0; exit codes 3
    // and 4 mark a setup that did not go as planned.
    int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::_Exit(3);
    }
    HttpRequest request;
    request.Url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    request.PlainHttpAllowed = true;
    // Setting a value for the key on the worker's thread is what makes the holding clean-up run
    // when that thread ends.
    auto task = Task<HttpResponse>::Run([request] {
        ::pthread_setspecific(holdAtThreadEnd, &holdAtThreadEnd);
        return HttpTransfer::Send(request);
    });
    if (task.Result().Status != 0) std::_Exit(4);
    // std::exit runs exit handlers in reverse order of registration: the library's teardown first,
    // then the counting handler, while the worker still waits in its clean-up.
    std::exit(0);
}

TEST(UpdateTaskAtExit, AWorkerStillEndingWhenTheProgramEndsLeavesNothingOfTheTlsLibraryBehind) {
    // The threadsafe style runs the test in a freshly started copy of the program, so the TLS
    // library is not yet in use there when the hooks are installed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndTheProgramWhileAWorkerIsEnding(), ::testing::ExitedWithCode(0), "");
}

TEST_F(UpdatesServiceTest, AServerThatNeverAnswersTimesOutAfterFiveSeconds) {
    // The 4.9 s lower bound leaves slack under the five-second timeout the default client uses;
    // the 30 s wait only bounds a hang.
    UpdatesService service = Serve([](const Server::Request&) { return Server::Response{.NeverAnswer = true}; });
    Clock::time_point start = Clock::now();
    auto task = service.GetSnapshot("Vantorel-linux");
    ASSERT_TRUE(task.WaitFor(std::chrono::seconds(30)));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(4900));
    std::string message = FailureMessage([&task] { task.Result(); });
    EXPECT_EQ(message.rfind("0 (). ", 0), 0u) << message;
    EXPECT_NE(message.find("timed out"), std::string::npos) << message;
}

TEST_F(UpdatesServiceTest, ADownloadWithoutHeadersInTimeFails) {
    UpdatesService service =
        Serve([](const Server::Request&) { return Server::Response{.NeverAnswer = true}; }, std::chrono::milliseconds(300));
    // With a 300 ms timeout the missing headers fail the task itself, so Result throws before any
    // stream exists.
    EXPECT_THROW(service.DownloadFile("s", "a.txt").Result(), DownloadFailedException);
}

TEST_F(UpdatesServiceTest, ADownloadAnsweredWith429IsSentOnceMoreAfterTheAskedWait) {
    int calls = 0;
    UpdatesService service = Serve([&calls](const Server::Request&) {
        // The wait value carries spaces and a plus sign and still reads as 250 ms, shown by the
        // elapsed time; the retry repeats the exact same target.
        if (calls++ == 0) return Server::Response{.Status = 429, .Reason = "Too Many Requests", .Headers = {{"X-Retry-After", " +250 "}}};
        return Server::Response{.Body = "payload"};
    });
    Clock::time_point start = Clock::now();
    auto stream = service.DownloadFile("s", "a.txt").Result();
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(ReadAll(*stream), "payload");
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[0].Target, Requests()[1].Target);
}

struct DownloadFailureCase {
    const char* Name;
    std::vector<Server::Response> Answers;
    const char* MessagePart;
};

TEST_F(UpdatesServiceTest, DownloadFailuresNameTheirCause) {
    // A 10 ms wait keeps the second-429 case short; that case expects exactly two requests, so a
    // second 429 is not retried.
    const Server::Response busy{.Status = 429, .Reason = "Too Many Requests", .Headers = {{"X-Retry-After", "10"}}};
    const std::vector<DownloadFailureCase> cases = {
        {"second 429", {busy, busy}, "TooManyRequests"},
        {"429 without a wait", {{.Status = 429, .Reason = "Too Many Requests"}}, "without an X-Retry-After"},
        {"negative wait", {{.Status = 429, .Headers = {{"X-Retry-After", "-5"}}}}, "negative"},
        {"wait not a number", {{.Status = 429, .Headers = {{"X-Retry-After", "1.5"}}}}, "not a whole number"},
        {"wait too long", {{.Status = 429, .Headers = {{"X-Retry-After", "600000"}}}}, "too long"},
        {"not found", {{.Status = 404, .Reason = "Not Found"}}, "NotFound (Not Found)"},
    };
    for (const DownloadFailureCase& entry : cases) {
        SCOPED_TRACE(entry.Name);
        // Counted on the server's thread, read here while it may still serve.
        std::atomic<std::size_t> call{0};
        // at() throws on a request beyond the listed answers, and the count check below requires
        // every answer to be asked for: one request for each bad wait and for 404, two for the
        // repeated 429.
        UpdatesService service = Serve([&entry, &call](const Server::Request&) { return entry.Answers.at(call++); });
        std::string message = FailureMessage([&service] { service.DownloadFile("s", "a.txt").Result(); });
        EXPECT_NE(message.find(entry.MessagePart), std::string::npos) << message;
        EXPECT_EQ(call, entry.Answers.size());
    }
}

TEST_F(UpdatesServiceTest, ADownloadCutShortFailsWhileReading) {
    std::string content = RandomBytes(300 * 1024);
    UpdatesService service = Serve([&content](const Server::Request&) {
        // The headers arrive complete, so Result succeeds and the break shows only once reading
        // passes the first 100 KiB of 300 KiB.
        return Server::Response{.Body = content, .CutAfter = 100 * 1024};
    });
    auto stream = service.DownloadFile("s", "a.txt").Result();
    EXPECT_THROW(ReadAll(*stream), DownloadFailedException);
}

TEST_F(UpdatesServiceTest, ABodyMayTakeTenSecondsAndOneMoreForEvery16KiBTheFileMayCarry) {
    // The deadline is BaseTime plus the size over BytesPerSecond, cut to whole milliseconds: 45
    // bytes add 45000 / 16384 = 2.7 ms, giving 10002 ms; 16384 * 60 bytes add 60 s; 0x7FFFFFFF
    // bytes add about 131071999.94 ms, cut to 131071999 ms.
    EXPECT_EQ(HttpTransfer::StallTimeout, 30s);
    EXPECT_EQ(DownloadLimits{}.MaxBytes, 0x7FFFFFFF);
    EXPECT_EQ((DownloadBodyPace{}.BaseTime), 10s);
    EXPECT_EQ(DownloadBodyPace{}.BytesPerSecond, 16384);
    UpdatesService service;
    EXPECT_EQ(service.BodyDeadline(0), 10s);
    // A negative size adds nothing beyond the base time.
    EXPECT_EQ(service.BodyDeadline(-5), 10s);
    EXPECT_EQ(service.BodyDeadline(45), 10002ms);
    EXPECT_EQ(service.BodyDeadline(16384 * 60), 70s);
    EXPECT_EQ(service.BodyDeadline(0x7FFFFFFF), 10s + 131071999ms);
    // A size of INT64_MAX gives the same deadline as 0x7FFFFFFF, the default MaxBytes.
    EXPECT_EQ(service.BodyDeadline(INT64_MAX), service.BodyDeadline(0x7FFFFFFF));
}

TEST_F(UpdatesServiceTest, ASlowBodyFailsOnceItsDeadlineHasPassed) {
    const std::string content(45, 'x');
    UpdatesService service = Serve(
        [&content](const Server::Request&) { return Server::Response{.Body = content, .BytePause = 1s}; },
        UpdatesService::ClientConfigurator, {.BaseTime = 1500ms, .BytesPerSecond = 1 << 20});
    // At 1 MiB per second 45 bytes add under 1 ms, so the deadline is the 1500 ms base, and a
    // one-second pause after each byte cannot deliver all 45 bytes within it.
    EXPECT_EQ(service.BodyDeadline(45), 1500ms);
    auto stream = service.DownloadFile("s", "a.txt", {.MaxBytes = 45}).Result();
    std::string received;
    std::string message = FailureMessage([&] {
        std::vector<uint8_t> buffer(65536);
        while (std::size_t count = stream->Read(buffer)) received.append(reinterpret_cast<char*>(buffer.data()), count);
    });
    EXPECT_EQ(message, "The download took longer than 1500 ms.");
    EXPECT_LT(received.size(), content.size());
}

TEST_F(UpdatesServiceTest, BytesThatArrivedInTimeAreHandedOverHoweverLateTheyAreRead) {
    const std::string content(45, 'x');
    UpdatesService service =
        Serve([&content](const Server::Request&) { return Server::Response{.Body = content}; },
              UpdatesService::ClientConfigurator, {.BaseTime = 300ms, .BytesPerSecond = 1 << 20});
    auto stream = service.DownloadFile("s", "a.txt", {.MaxBytes = 45}).Result();
    std::string received;
    std::string message = FailureMessage([&] {
        // Each byte is written slowly (a busy disk): the whole body is in long before the last one.
        std::vector<uint8_t> buffer(1);
        while (std::size_t count = stream->Read(buffer)) {
            received.append(reinterpret_cast<char*>(buffer.data()), count);
            // The single 500 ms pause outlasts the 300 ms deadline, yet no failure follows: the
            // deadline limits when bytes arrive, not when they are read.
            if (received.size() == 1) std::this_thread::sleep_for(500ms);
        }
    });
    EXPECT_EQ(message, "(no failure)");
    EXPECT_EQ(received, content);
}

struct AbortCase {
    const char* Name;
    std::vector<Server::Response> Answers;
};

// The abort flag is set from another thread after 300 ms, while each case sits in a different
// wait: headers that never come, a 60000 ms retry wait, or a body stalled after 10 bytes.
TEST_F(UpdatesServiceTest, AnAbortEndsEveryWaitOfADownload) {
    const std::vector<AbortCase> cases = {
        {"waiting for the headers", {{.NeverAnswer = true}}},
        {"waiting out a 429", {{.Status = 429, .Headers = {{"X-Retry-After", "60000"}}}, {.Status = 404}}},
        {"a body that stalls", {{.Body = std::string(100, 'x'), .StallAfter = 10}}},
    };
    for (const AbortCase& entry : cases) {
        SCOPED_TRACE(entry.Name);
        // Counted on the server's thread, read here while it may still serve.
        std::atomic<std::size_t> call{0};
        UpdatesService service = Serve([&entry, &call](const Server::Request&) { return entry.Answers.at(call++); });
        std::atomic<bool> abort{false};
        std::thread game([&abort] {
            std::this_thread::sleep_for(300ms);
            abort = true;
        });
        auto task = service.DownloadFile("s", "a.txt", {.Abort = &abort});
        bool ended = task.WaitFor(20s);
        EXPECT_TRUE(ended) << "the abort did not end the wait";
        // Result or ReadAll may throw; either way the message must be the abort text.
        std::string message = FailureMessage([&task] { ReadAll(*task.Result()); });
        game.join();
        EXPECT_EQ(message, "Update aborted by downloadState.AbortDownload.");
        // In the 429 case the 404 answer stays unused, so the abort cuts the retry wait rather
        // than letting a second request go out.
        EXPECT_EQ(call.load(), 1u) << "nothing is sent after the abort";
        // If the wait timed out, the task is waited for before abort, which the download holds a
        // pointer to, goes out of scope.
        if (!ended) task.Wait();
    }
}

TEST_F(UpdatesServiceTest, NumbersThatOverflowTheirTypeFailAsAnUnreadableAnswer) {
    // Out-of-range numbers in a 200 answer fail as RestRequestFailedException with the "OK (OK). "
    // prefix and the reader's text, not as a bare JsonReadException; any other exception is
    // labeled so the prefix check fails.
    for (const char* body : {R"({"total_download_bytes":1e400})", R"({"Diff":{"Added":[{"Type":2147483648}]}})"}) {
        SCOPED_TRACE(body);
        UpdatesService service = Serve([body](const Server::Request&) { return Server::Response{.Body = body}; });
        fs::path manifest = fs::temp_directory_path() / ("updates-service-" + std::to_string(::getpid()) + ".dat");
        std::ofstream(manifest, std::ios::binary) << "manifest";
        std::string message;
        try {
            service.CreateSession("Vantorel-linux", manifest).Result();
            message = "(no failure)";
        } catch (const RestRequestFailedException& error) {
            message = error.what();
        } catch (const std::exception& error) {
            message = std::string("not the client's error: ") + error.what();
        }
        fs::remove(manifest);
        EXPECT_EQ(message.rfind("OK (OK). ", 0), 0u) << message;
        EXPECT_GT(message.size(), 9u) << "the reader's text follows";
    }
}

}  // namespace
}  // namespace tarnovia
