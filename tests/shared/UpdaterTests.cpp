// The updater in a temporary game folder against a loopback update service: the update check and
// its version order, the preconditions of ApplyUpdate, a whole update (downloads verified, the
// replaced and removed entries in the trash, the new files in place, the session closed), and the
// ways an update fails: unsafe names, a session without an identifier, missing or unexpected
// entries, bad downloads, bodies beyond what the session announced, an abort (also while a body
// stalls or a retry is awaited), linked temporary folders, a failure among the moves (with moves
// and folders that happened just before it) and a journal left by an interrupted run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "FileFaults.h"
#include "LoopbackHttpServer.h"
#include "shared/manifest/StateWriter.h"
#include "shared/updater/UpdateJournal.h"
#include "shared/updater/Updater.h"

namespace tarnovia {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Server = testing::LoopbackHttpServer;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testing::FileFault;

// Values of an entry's "Type" field in the session diff as Item writes them. Serve always lists
// files; List takes either.
constexpr int File = 1;
constexpr int Folder = 0;

using wembric::Version;

// Gives the same bytes for the same seed, so a failing case can be rerun with identical content.
// Each byte is the low eight bits of one mt19937 draw, so all 256 values, zero included, can occur
// and the downloads are true binary data.
std::string RandomText(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(count, '\0');
    for (char& c : text) c = static_cast<char>(random() & 0xFF);
    return text;
}

// Builds the "Hash" the session lists for a file: the MD5 digest of the content, Base64-encoded.
// MD5 gives 16 bytes, which is five full 3-byte groups plus one leftover byte, so the text is 24
// characters ending in "==". The whole-update test relies on that padding when it strips it.
std::string Md5Base64(const std::string& content) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(content.data(), content.size(), digest, &length, EVP_md5(), nullptr);
    // 24 characters plus the NUL that EVP_EncodeBlock appends fit easily in 64 bytes.
    unsigned char encoded[64];
    // The returned count excludes the NUL, so the string holds only the Base64 text.
    int size = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(size));
}

// Parent folders are created first so a test can write a deep path such as "data/dir/keep.txt" in
// one call. trunc replaces any earlier content, and binary keeps bytes as they are.
void WriteFile(const fs::path& path, const std::string& content) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Reads raw bytes. A missing file gives an empty string, because the failed stream's iterator is
// at its end at once.
std::string ReadFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Every folder ("name/") and file (name -> content) under a folder.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    // A missing root gives an empty map rather than an exception from the iterator, so trees of
    // folders that may be gone can still be compared.
    if (!fs::exists(root)) return tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Keys are relative to root with '/' separators, whatever the platform.
        std::string name = entry.path().lexically_relative(root).generic_string();
        // A link is recorded as "name@" with its target. The recursive iterator does not follow
        // directory links by default, so what lies behind a link never enters the map. Folders get
        // a trailing "/" so an empty folder still shows and a folder replaced by a file changes
        // the tree.
        if (entry.is_symlink()) tree[name + "@"] = fs::read_symlink(entry.path()).string();
        else if (entry.is_directory()) tree[name + "/"] = "";
        else tree[name] = ReadFile(entry.path());
    }
    return tree;
}

// The installed game: everything but "tmp".
std::map<std::string, std::string> Installed() {
    // "." is the per-test folder, because SetUp made it the working directory.
    std::map<std::string, std::string> tree = Tree(".");
    // A prefix test: it drops "tmp/", everything under it and "tmp@" when tmp is a link. It also
    // drops any other top-level name that starts with "tmp", such as the "tmp-moved" one test
    // creates.
    std::erase_if(tree, [](const auto& entry) { return entry.first.rfind("tmp", 0) == 0; });
    return tree;
}

// The update service as the tests need it: what each request answers, configurable per test.
struct FakeUpdateService {
    // The status of the snapshot answer; 500 makes the check fail.
    int SnapshotStatus = 200;
    // 1.2.1 is above the 1.2.0 that CheckedUpdater is built with, so by default a check finds an
    // update.
    std::string SnapshotBody = R"({"game_version":"1.2.1"})";
    // The session answer's JSON. OpenSession replaces it; Serve and List append to its lists.
    Json Session = Json::object();
    // Path to content for downloads. The content is also what Serve hashes, so changing it
    // afterwards makes verification fail.
    std::map<std::string, std::string> Files;
    // Passed as the response's CutAfter for every file without a shape of its own; the "cut short"
    // case sets it.
    std::optional<std::size_t> CutAfter;
    // Holds the session answer back so that an update is still running while others are tried.
    std::chrono::milliseconds SessionDelay{0};
    // The status of the answer that closes the session.
    int DeleteStatus = 200;
    // Answers to a file's download given before the file itself, one per request.
    std::map<std::string, std::vector<Server::Response>> FirstAnswers;
    // How a file's body is sent (stalled, endless, slow); the file's content stays its body.
    std::map<std::string, Server::Response> Shapes;

    // Dispatches on path and method. Any other request gets 400, so a call the tests do not expect
    // fails visibly.
    Server::Response Handle(const Server::Request& request) {
        if (request.Path == "/v1/updates/snapshot/") {
            // "Whatever" is the reason text that reappears in failure messages, e.g.
            // "InternalServerError (Whatever). ".
            return {.Status = SnapshotStatus, .Reason = "Whatever", .Body = SnapshotBody};
        }
        if (request.Path == "/v1/updates/session/" && request.Method == "POST") {
            return {.Body = Session.dump(), .Delay = SessionDelay};
        }
        if (request.Path == "/v1/updates/session/" && request.Method == "DELETE") {
            return {.Status = DeleteStatus, .Reason = "Whatever"};
        }
        if (request.Path == "/v1/updates/download-file/") {
            const std::string& name = request.Query.at("file_path");
            // operator[] makes an empty queue for names without queued answers. Queued answers are
            // used up front first, one per request, so a 429 is answered before the file itself on
            // a retry.
            if (auto& first = FirstAnswers[name]; !first.empty()) {
                Server::Response answer = first.front();
                first.erase(first.begin());
                return answer;
            }
            auto file = Files.find(name);
            // The "not served" case expects this 404 to show up as "NotFound (Not Found)".
            if (file == Files.end()) return {.Status = 404, .Reason = "Not Found"};
            // A shape decides only how the body is sent; its Body is overwritten with the file's
            // content, so the listed hash still matches.
            Server::Response answer = Shapes.contains(name) ? Shapes.at(name) : Server::Response{.CutAfter = CutAfter};
            answer.Body = file->second;
            return answer;
        }
        return {.Status = 400, .Reason = "Bad Request"};
    }
};

// Size is always 0. Hash stays empty unless given, as List leaves it, while Serve passes the real
// one.
Json Item(int type, const std::string& name, const std::string& hash = "") {
    return Json{{"Type", type}, {"Name", name}, {"Size", 0}, {"Hash", hash}};
}

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id plus the test name gives each test its own folder, and a second process
        // running the suite gets different ones.
        std::string id = std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = fs::temp_directory_path() / ("updater-tests-" + id);
        outside_ = fs::temp_directory_path() / ("updater-tests-outside-" + id);
        // Clears whatever a killed earlier run with the same id left behind.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        previous_ = fs::current_path();
        // The updater is given relative names ("data/state.dat", "tmp"), so switching the working
        // directory confines every file it touches to folder_.
        fs::current_path(folder_);
        // Every test starts with a state file at 1.2.0, which is also the session request's body.
        WriteManifest(Version(1, 2, 0));
        // The handler reads service_ on each request, so changes a test makes after this point
        // still shape later answers.
        server_ = std::make_unique<Server>([this](const Server::Request& request) { return service_.Handle(request); });
        UpdatesService::UseLoopbackEndpointForTests(server_->Port());
    }

    // Faults are cleared first so the cleanup's own file operations are not disrupted. The working
    // directory is restored before folder_ is removed.
    void TearDown() override {
        testing::ClearFileFaults();
        UpdatesService::ResetEndpointForTests();
        server_.reset();
        fs::current_path(previous_);
        fs::remove_all(folder_);
        fs::remove_all(outside_);
    }

    // Writes a real state file through StateWriter; the Updater constructor reads it from
    // "data/state.dat".
    void WriteManifest(std::optional<Version> version) {
        State state;
        state.state_file_version = 1;
        state.game_version = version;
        state.state_file_path = "data/state.dat";
        auto bytes = StateWriter::Write(state, State::Digest{});
        WriteFile("data/state.dat", std::string(bytes.begin(), bytes.end()));
    }

    // The check is made at once because ApplyUpdate refuses to run before one. Against the default
    // snapshot (1.2.1) it finds an update.
    Updater CheckedUpdater() {
        Updater updater(Version(1, 2, 0), "data/state.dat", "Vantorel-linux");
        updater.CheckForUpdates().Result();
        return updater;
    }

    // A file the service serves, listed in the session's list with its hash.
    void Serve(const char* list, const std::string& name, const std::string& content) {
        // Besides serving and listing the file, it adds the content's size to total_download_bytes
        // (starting from 0 when absent), so the announced total equals the sum of served sizes.
        service_.Files[name] = content;
        service_.Session["Diff"][list].push_back(Item(File, name, Md5Base64(content)));
        service_.Session["total_download_bytes"] = service_.Session.value("total_download_bytes", 0) + content.size();
    }

    // An entry with no hash and nothing served, for folders and removed files.
    void List(const char* list, int type, const std::string& name) {
        service_.Session["Diff"][list].push_back(Item(type, name));
    }

    // Replaces the whole session answer, so it must come before Serve and List. "session-7" is the
    // identifier that downloads and the closing DELETE must carry.
    void OpenSession(const Json& diff = {{"Removed", Json::array()}, {"Added", Json::array()}, {"Changed", Json::array()}}) {
        service_.Session = {{"Session_Id", "session-7"}, {"Diff", diff}, {"total_download_bytes", 0}};
    }

    // An empty method matches any method.
    std::vector<Server::Request> RequestsTo(const std::string& path, const std::string& method = "") const {
        std::vector<Server::Request> found;
        for (const Server::Request& request : server_->Requests()) {
            if (request.Path == path && (method.empty() || request.Method == method)) found.push_back(request);
        }
        return found;
    }

    std::size_t Downloads() const { return RequestsTo("/v1/updates/download-file/").size(); }
    // Exactly one DELETE, so a test running several updates against one server must count them
    // itself.
    bool SessionClosed() const { return RequestsTo("/v1/updates/session/", "DELETE").size() == 1; }

    // The task's failure message; empty when it succeeded.
    static std::string FailureOf(const Task<void>& task) {
        try {
            task.Result();
        } catch (const std::exception& error) {
            EXPECT_TRUE(task.IsFaulted());
            return error.what();
        }
        EXPECT_TRUE(task.IsCompletedSuccessfully());
        return "";
    }

    // The update's failure message; empty when it succeeded.
    static std::string UpdateFailure(Updater& updater, Updater::DownloadCallback callback = nullptr) {
        return FailureOf(updater.ApplyUpdate(std::move(callback)));
    }

    // folder_ is the game folder and working directory. outside_ sits next to it and is created
    // only by tests that need a place outside the game.
    fs::path folder_;
    fs::path outside_;
    fs::path previous_;
    // Declared before server_, so server_ is destroyed first and its handler never runs against a
    // destroyed service_.
    FakeUpdateService service_;
    std::unique_ptr<Server> server_;
};

// [SECTION] Checks

struct CheckCase {
    Version Installed;
    std::string SnapshotBody;
    UpdateCheckResult Expected;
};

TEST_F(UpdaterTest, TheCheckComparesTheInstalledVersionWithTheSnapshot) {
    WriteManifest(Version(1, 1, 7));
    const std::vector<CheckCase> cases = {
        {Version(1, 2, 0), R"({"game_version":"1.2.1"})", {true, Version(1, 2, 1)}},
        {Version(1, 2, 1), R"({"game_version":"1.2.1"})", {false, Version(1, 2, 1)}},
        {Version(1, 2), R"({"game_version":"1.2.0"})", {true, Version(1, 2, 0)}},
        {Version(1, 3, 0), R"({"GAME_VERSION":"1.2.9.9"})", {false, Version(1, 2, 9, 9)}},
        {Version(1, 2, 0), R"({"game_version":null})", {false, std::nullopt}},
        {Version(1, 2, 0), "", {false, Version(1, 1, 7)}},
    };
    for (const CheckCase& entry : cases) {
        SCOPED_TRACE(entry.SnapshotBody + " over " + entry.Installed.ToString());
        service_.SnapshotBody = entry.SnapshotBody;
        Updater updater(entry.Installed, "data/state.dat", "Vantorel-linux");
        // Before any check there is no result at all.
        EXPECT_FALSE(updater.LastCheckResult());
        EXPECT_EQ(updater.CheckForUpdates().Result(), entry.Expected);
        EXPECT_EQ(updater.LastCheckResult(), entry.Expected);
    }
    // The game name goes with the check as the "game_name" query.
    EXPECT_EQ(RequestsTo("/v1/updates/snapshot/").at(0).Query.at("game_name"), "Vantorel-linux");
}

TEST_F(UpdaterTest, VersionsCompareComponentByComponentWithAbsentOnesLowest) {
    struct Case {
        std::optional<wembric::Version> Version;
        std::optional<wembric::Version> Than;
        bool Lower;
    };
    const std::vector<Case> cases = {
        {Version(1, 2), Version(1, 2, 0), true},       {Version(1, 2, 0), Version(1, 2), false},
        {Version(1, 2, 0), Version(1, 2, 0, 0), true}, {Version(1, 9, 9), Version(2, 0), true},
        {Version(2, 0), Version(1, 9, 9, 9), false},   {Version(1, 2, 3), Version(1, 2, 3), false},
        {std::nullopt, Version(0, 0), true},           {Version(0, 0), std::nullopt, false},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(Updater::IsLowerVersion(entry.Version, entry.Than), entry.Lower)
            << (entry.Version ? entry.Version->ToString() : "none") << " < " << (entry.Than ? entry.Than->ToString() : "none");
    }
}

// A failed check still leaves a result, "no update at 0.0.0". That is why ApplyUpdate then reports
// no update rather than a missing check, and it throws at the call itself, not through a task.
TEST_F(UpdaterTest, AFailedCheckLeavesNoUpdateAtVersionZero) {
    service_.SnapshotStatus = 500;
    Updater updater(Version(1, 2, 0), "data/state.dat", "Vantorel-linux");
    auto task = updater.CheckForUpdates();
    EXPECT_THROW(task.Result(), RestRequestFailedException);
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_EQ(updater.LastCheckResult(), (UpdateCheckResult{false, Version(0, 0, 0)}));
    EXPECT_THROW(updater.ApplyUpdate(nullptr), NoUpdateAvailableException);
}

// Both refusals are thrown by ApplyUpdate directly. Before a check it is an invalid operation;
// after a check that found 1.2.1, equal to the installed version, there is no update.
TEST_F(UpdaterTest, ApplyUpdateNeedsACheckThatFoundAnUpdate) {
    Updater updater(Version(1, 2, 1), "data/state.dat", "Vantorel-linux");
    try {
        updater.ApplyUpdate(nullptr);
        FAIL() << "no failure";
    } catch (const InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "At least one update check needs to be made before you can call ApplyUpdate");
    }
    updater.CheckForUpdates().Result();
    try {
        updater.ApplyUpdate(nullptr);
        FAIL() << "no failure";
    } catch (const NoUpdateAvailableException& error) {
        EXPECT_STREQ(error.what(), "ApplyUpdate was called, but there is no update available.");
    }
    // Neither refusal opened a session.
    EXPECT_TRUE(RequestsTo("/v1/updates/session/").empty());
}

// A missing state file surfaces as the filesystem error, and unreadable content as
// CorruptedStateException.
TEST_F(UpdaterTest, AMissingManifestFailsTheConstructor) {
    EXPECT_THROW(Updater(Version(1, 0), "data/none.dat", "Vantorel-linux"), fs::filesystem_error);
    WriteFile("data/state.dat", "damaged");
    EXPECT_THROW(Updater(Version(1, 0), "data/state.dat", "Vantorel-linux"), CorruptedStateException);
}

// [SECTION] A whole update

TEST_F(UpdaterTest, ASuccessfulUpdateReplacesFilesAndKeepsTheReplacedOnesInTheTrash) {
    WriteFile("data/a.txt", "old a");
    WriteFile("data/run.sh", "old run");
    // Gives run.sh execute rights, so the check near the end can see that its replacement is
    // executable too.
    fs::permissions("data/run.sh", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    WriteFile("data/old.txt", "old removed");
    // The diff lists data/dir as a changed folder but names only keep.txt. gone.txt ends up in the
    // trash and absent from the tree, so a changed folder is replaced as a whole.
    WriteFile("data/dir/keep.txt", "old keep");
    WriteFile("data/dir/gone.txt", "old gone");
    WriteFile("data/untouched.txt", "untouched");
    // 200 KiB, so the download of b.txt takes several chunks and several progress calls.
    const std::string big = RandomText(200 * 1024, 3);
    OpenSession();
    Serve("Changed", "data/a.txt", "new a");
    List("Changed", Folder, "data/dir");
    Serve("Changed", "data/dir/keep.txt", "new keep");
    Serve("Changed", "data/run.sh", "new run");
    Serve("Added", "data/new/deep/b.txt", big);
    // The expected tree has no "data/emptydir/", so this added folder with nothing under it leaves
    // no folder behind.
    List("Added", Folder, "data/emptydir");
    List("Removed", File, "data/old.txt");
    // A hash given without its "==" padding.
    std::string& hash = service_.Session["Diff"]["Changed"][0]["Hash"].get_ref<std::string&>();
    // Guards the resize: only a hash that really ends in "==" is trimmed.
    ASSERT_EQ(hash.substr(hash.size() - 2), "==");
    hash.resize(hash.size() - 2);
    // Captured before the update. The expected tree and the session request's body are both
    // compared with it, so the state file stays unchanged and is what gets sent.
    const std::string manifest = ReadFile("data/state.dat");
    Updater updater = CheckedUpdater();
    std::vector<int64_t> progress;

    // Records the running total at each progress call.
    std::string failure = UpdateFailure(updater, [&progress](DownloadState& state) { progress.push_back(state.DownloadedBytes()); });

    EXPECT_EQ(failure, "");
    std::map<std::string, std::string> expected = {
        {"data/", ""},          {"data/state.dat", manifest},         {"data/a.txt", "new a"},
        {"data/run.sh", "new run"}, {"data/dir/", ""},                {"data/dir/keep.txt", "new keep"},
        {"data/new/", ""},      {"data/new/deep/", ""},               {"data/new/deep/b.txt", big},
        {"data/untouched.txt", "untouched"},
    };
    EXPECT_EQ(Installed(), expected);
    EXPECT_TRUE((fs::status("data/run.sh").permissions() & fs::perms::owner_exec) != fs::perms::none);
    // The trash holds what was replaced or removed, each entry under a random name.
    std::multiset<std::string> trashed;
    for (const auto& [name, content] : Tree("tmp/update/trash")) {
        // Only the part before the first '/' is the trashed entry's own name, e.g. "k3v9q0ab.x1z";
        // names inside a trashed folder are left alone.
        EXPECT_TRUE(std::regex_match(name.substr(0, name.find('/')), std::regex("[a-z0-9]{8}\\.[a-z0-9]{3}"))) << name;
        // Only file contents count. A multiset keeps two trashed files with equal content apart.
        if (name.back() != '/') trashed.insert(content);
    }
    // Five files: the replaced a.txt, keep.txt and run.sh, gone.txt with its folder, and the
    // removed old.txt.
    EXPECT_EQ(trashed, (std::multiset<std::string>{"old a", "old keep", "old gone", "old run", "old removed"}));
    // A finished update leaves no journal.
    EXPECT_FALSE(fs::exists(UpdateJournal::Path));
    // The manifest went with the session request; every file came from this session; it was closed.
    auto session = RequestsTo("/v1/updates/session/", "POST").at(0);
    EXPECT_EQ(session.Body, manifest);
    EXPECT_EQ(session.Query.at("game_name"), "Vantorel-linux");
    std::set<std::string> downloaded;
    for (const auto& request : RequestsTo("/v1/updates/download-file/")) {
        EXPECT_EQ(request.Query.at("session_id"), "session-7");
        downloaded.insert(request.Query.at("file_path"));
    }
    EXPECT_EQ(downloaded, (std::set<std::string>{"data/a.txt", "data/dir/keep.txt", "data/run.sh", "data/new/deep/b.txt"}));
    EXPECT_EQ(RequestsTo("/v1/updates/session/", "DELETE").at(0).Query.at("session_id"), "session-7");
    ASSERT_FALSE(progress.empty());
    // The total never goes down and ends at the announced sum of all served sizes.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), service_.Session["total_download_bytes"].get<int64_t>());
    // The bound of 7 is those four chunks plus one call for each of the three small files.
    EXPECT_GE(progress.size(), 7u);  // 200 KiB take at least four chunks.

    // The trash is only a temporary backup: removing tmp leaves the installed tree exactly as the
    // update made it.
    EXPECT_TRUE(Updater::DeleteTempDirectory());
    EXPECT_FALSE(fs::exists("tmp"));
    EXPECT_EQ(Installed(), expected);
}

TEST_F(UpdaterTest, ASessionThatCannotBeClosedFailsTheUpdateWithTheFilesInPlace) {
    WriteFile("data/a.txt", "old a");
    OpenSession();
    Serve("Changed", "data/a.txt", "new a");
    service_.DeleteStatus = 500;
    Updater updater = CheckedUpdater();
    // Closing the session comes after the files are in place. Its failure fails the task with the
    // status name and reason, but nothing is undone.
    EXPECT_THAT(UpdateFailure(updater), StartsWith("InternalServerError (Whatever). "));
    EXPECT_EQ(ReadFile("data/a.txt"), "new a");
}

TEST_F(UpdaterTest, ASessionWithoutAnIdentifierIsRefusedBeforeAnythingHappens) {
    WriteFile("data/a.txt", "old a");
    const auto before = Installed();
    // Missing, null and empty identifiers are all refused alike.
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> cases = {
        {"missing", [](Json& session) { session.erase("Session_Id"); }},
        {"null", [](Json& session) { session["Session_Id"] = nullptr; }},
        {"empty", [](Json& session) { session["Session_Id"] = ""; }},
    };
    // One updater serves all cases, which also shows that a refused update does not leave it busy.
    Updater updater = CheckedUpdater();
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        OpenSession();
        Serve("Changed", "data/a.txt", "new a");
        spoil(service_.Session);

        // Nothing was downloaded, no DELETE was sent for a session with no name, and tmp was never
        // created.
        EXPECT_EQ(UpdateFailure(updater), "The update service opened a session without an identifier.");
        EXPECT_EQ(Downloads(), 0u);
        EXPECT_TRUE(RequestsTo("/v1/updates/session/", "DELETE").empty());
        EXPECT_FALSE(fs::exists("tmp"));
        EXPECT_EQ(Installed(), before);
    }
}

TEST_F(UpdaterTest, OnlyOneUpdateRunsAtATime) {
    // An empty diff makes each update fail quickly once the session arrives. The 500 ms delay
    // keeps the first update running while the others are tried.
    OpenSession(Json::object());
    service_.SessionDelay = std::chrono::milliseconds(500);
    Updater updater = CheckedUpdater();
    Updater other = CheckedUpdater();
    auto first = updater.ApplyUpdate(nullptr);
    // Refused on the same updater and on a second Updater, so only one update at a time is allowed
    // across instances. Both refusals are thrown at the call.
    EXPECT_THROW(updater.ApplyUpdate(nullptr), InvalidOperationException);
    EXPECT_THROW(other.ApplyUpdate(nullptr), InvalidOperationException);
    // Waits for the first update to end.
    EXPECT_EQ(FailureOf(first), "placeholder exception: nothing to remove, add or change");
    // Once it has ended, the next may start.
    service_.SessionDelay = std::chrono::milliseconds(0);
    EXPECT_EQ(UpdateFailure(other), "placeholder exception: nothing to remove, add or change");
}

// [SECTION] Failures before anything moves

TEST_F(UpdaterTest, NamesThatLeaveTheGameFolderFailBeforeAnyDownload) {
    fs::create_directories(outside_);
    WriteFile("data/a.txt", "a");
    // A folder link inside the game that points outside it; names through it must be refused even
    // though they start with "data/".
    fs::create_directory_symlink(outside_, "data/link");
    const auto before = Installed();
    // Parent steps, absolute and drive names, doubled slashes, a leading "./", backslashes, names
    // inside tmp/update, names through the link, an empty name and a control character. The
    // Removed and Changed cases show that every list is checked.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"Added", "../evil.txt"},        {"Added", "/tmp/evil.txt"},      {"Added", "data/../../evil.txt"},
        {"Added", "data//evil.txt"},     {"Added", "./data/evil.txt"},    {"Added", "data\\..\\evil.txt"},
        {"Added", "C:/evil.txt"},        {"Added", "tmp/update/evil.txt"}, {"Added", "data/link/evil.txt"},
        {"Added", ""},                   {"Added", "data/evil\n.txt"},    {"Removed", ".."},
        {"Changed", "data/link/../a.txt"},
    };
    Updater updater = CheckedUpdater();
    for (const auto& [list, name] : cases) {
        SCOPED_TRACE(name);
        OpenSession();
        Serve(list, name, "evil");
        try {
            // Here the refusal comes through the task's Result.
            updater.ApplyUpdate(nullptr).Result();
            ADD_FAILURE() << "no failure";
        } catch (const UnsafeUpdatePathException& error) {
            // The message quotes the offending name.
            EXPECT_THAT(error.what(), HasSubstr(name));
        }
        EXPECT_EQ(Downloads(), 0u);
        EXPECT_FALSE(fs::exists("tmp"));
        EXPECT_EQ(Installed(), before);
        // Nothing was written through the link.
        EXPECT_TRUE(fs::is_empty(outside_));
    }
    // Each refused update still closed its session.
    EXPECT_EQ(RequestsTo("/v1/updates/session/", "DELETE").size(), cases.size());
}

struct PreconditionCase {
    const char* Name;
    Json Diff;
    const char* Message;
};

TEST_F(UpdaterTest, PreconditionFailuresLeaveEverythingAsItWas) {
    WriteFile("data/a.txt", "a");
    WriteFile("data/dir/b.txt", "b");
    const auto before = Installed();
    const Json none = Json::array();
    // An empty diff object and a null diff both mean nothing to do, but a diff missing only the
    // removed list is an error of its own. Names must match exactly in letter case, a file is not
    // the listed folder, and added entries must not exist yet.
    const std::vector<PreconditionCase> cases = {
        {"no lists", Json::object(), "placeholder exception: nothing to remove, add or change"},
        {"no diff", nullptr, "placeholder exception: nothing to remove, add or change"},
        {"no removed list", {{"Added", none}, {"Changed", none}}, "The update gives no list of removed entries."},
        {"changed file missing", {{"Removed", none}, {"Added", none}, {"Changed", {Item(File, "data/missing.txt")}}},
         "couldn't find file data/missing.txt"},
        {"letter case differs", {{"Removed", none}, {"Added", none}, {"Changed", {Item(File, "DATA/A.txt")}}},
         "couldn't find file DATA/A.txt"},
        {"removed folder missing", {{"Removed", {Item(Folder, "data/nodir")}}, {"Added", none}, {"Changed", none}},
         "couldn't find directory data/nodir"},
        {"removed folder is a file", {{"Removed", {Item(Folder, "data/a.txt")}}, {"Added", none}, {"Changed", none}},
         "couldn't find directory data/a.txt"},
        {"added file exists", {{"Removed", none}, {"Added", {Item(File, "data/a.txt")}}, {"Changed", none}},
         "placeholder exception: found a file which shouldn't exist. data/a.txt"},
        {"added folder exists", {{"Removed", none}, {"Added", {Item(Folder, "data/dir")}}, {"Changed", none}},
         "Found a directory which shouldn't exist: data/dir"},
    };
    Updater updater = CheckedUpdater();
    for (const PreconditionCase& entry : cases) {
        SCOPED_TRACE(entry.Name);
        OpenSession(entry.Diff);
        // Each fails before any download and before tmp exists.
        EXPECT_EQ(UpdateFailure(updater), entry.Message);
        EXPECT_EQ(Downloads(), 0u);
        EXPECT_FALSE(fs::exists("tmp"));
        EXPECT_EQ(Installed(), before);
    }
    EXPECT_EQ(RequestsTo("/v1/updates/session/", "DELETE").size(), cases.size());
}

TEST_F(UpdaterTest, AMissingFileIsReportedWithItsName) {
    OpenSession();
    List("Removed", File, "data/missing.txt");
    Updater updater = CheckedUpdater();
    try {
        updater.ApplyUpdate(nullptr).Result();
        FAIL() << "no failure";
    } catch (const FileNotFoundException& error) {
        // The exception also carries the missing name through FileName().
        EXPECT_EQ(error.FileName(), "data/missing.txt");
    }
}

struct DownloadFailureCase {
    const char* Name;
    std::function<void(FakeUpdateService&)> Spoil;
    const char* Message;
};

TEST_F(UpdaterTest, DownloadFailuresLeaveTheInstalledFilesUntouchedUntilTmpIsRemoved) {
    WriteFile("data/a.txt", "old a");
    WriteFile("data/old.txt", "old removed");
    const auto before = Installed();
    // Each case spoils one thing in the base session: the content no longer matches its hash, the
    // hash is not Base64, the announced total (10) is below the real sizes, downloads break off
    // after 70000 bytes, or b.txt is not served.
    const std::vector<DownloadFailureCase> cases = {
        {"hash mismatch", [](FakeUpdateService& s) { s.Files["data/b.txt"] = "other"; },
         "placeholder exception. File was not verified."},
        {"hash not Base64", [](FakeUpdateService& s) { s.Session["Diff"]["Added"][0]["Hash"] = "!!!!"; }, "is not Base64"},
        {"more than announced", [](FakeUpdateService& s) { s.Session["total_download_bytes"] = 10; },
         "more bytes than it announced"},
        {"cut short", [](FakeUpdateService& s) { s.CutAfter = 70000; }, "broke off"},
        {"not served", [](FakeUpdateService& s) { s.Files.erase("data/b.txt"); }, "NotFound (Not Found)"},
    };
    Updater updater = CheckedUpdater();
    for (const DownloadFailureCase& entry : cases) {
        SCOPED_TRACE(entry.Name);
        // Files and CutAfter carry over from the previous case; the session itself is rebuilt by
        // OpenSession.
        service_.Files.clear();
        service_.CutAfter.reset();
        OpenSession();
        Serve("Changed", "data/a.txt", "new a");
        Serve("Added", "data/b.txt", RandomText(150 * 1024, 5));
        List("Removed", File, "data/old.txt");
        entry.Spoil(service_);

        EXPECT_THAT(UpdateFailure(updater), HasSubstr(entry.Message));
        EXPECT_EQ(Installed(), before);
        EXPECT_TRUE(SessionClosed());
        // The partial downloads stay in tmp/update, but no trash exists: nothing installed was
        // moved.
        EXPECT_TRUE(fs::exists("tmp/update"));
        EXPECT_FALSE(fs::exists("tmp/update/trash"));

        EXPECT_TRUE(Updater::DeleteTempDirectory());
        EXPECT_FALSE(fs::exists("tmp"));
        EXPECT_EQ(Installed(), before);
        // A new server per case makes RequestsTo and SessionClosed see only this case's requests.
        // The endpoint must point at its new port, and the updater is rebuilt and its check
        // repeated against it.
        server_ = std::make_unique<Server>([this](const Server::Request& request) { return service_.Handle(request); });
        UpdatesService::UseLoopbackEndpointForTests(server_->Port());
        updater = CheckedUpdater();
    }
}

TEST_F(UpdaterTest, ABodyStopsAtTheSizeTheSessionAnnouncedEvenWhenThatIsNothing) {
    WriteFile("data/a.txt", "old a");
    const auto before = Installed();
    // The total the session answer gives; none when it gives no total at all.
    const std::vector<std::optional<int64_t>> totals = {std::nullopt, 0, -5, 100000};
    Updater updater = CheckedUpdater();
    for (const std::optional<int64_t>& total : totals) {
        SCOPED_TRACE(total ? std::to_string(*total) : "none");
        OpenSession();
        Serve("Changed", "data/a.txt", RandomText(4096, 2));
        // An endless body: only the announced total can end the download.
        service_.Shapes["data/a.txt"] = {.Endless = true};
        if (total) service_.Session["total_download_bytes"] = *total;
        else service_.Session.erase("total_download_bytes");

        EXPECT_THAT(UpdateFailure(updater), HasSubstr("more bytes than it announced"));
        std::uintmax_t written = 0;
        // Sums the sizes of the partial downloads directly in tmp/update.
        for (const auto& entry : fs::directory_iterator("tmp/update")) written += entry.file_size();
        // The limit is the total clamped at 0: "none" and -5 allow 0 bytes, 100000 allows up to
        // 100000.
        EXPECT_LE(written, static_cast<std::uintmax_t>(std::max<int64_t>(total.value_or(0), 0)));
        EXPECT_EQ(Installed(), before);
        EXPECT_TRUE(Updater::DeleteTempDirectory());
    }
    // The session was closed in every case.
    EXPECT_EQ(RequestsTo("/v1/updates/session/", "DELETE").size(), totals.size());
}

TEST_F(UpdaterTest, AnAbortStopsAfterTheChunkClosesTheSessionAndRemovesTmp) {
    WriteFile("data/a.txt", "old a");
    const auto before = Installed();
    OpenSession();
    Serve("Changed", "data/a.txt", RandomText(300 * 1024, 9));
    Updater updater = CheckedUpdater();
    int calls = 0;
    // Sets the abort flag at the first progress call. The update stops after that chunk, so there
    // is exactly one call, and unlike a download failure it also removes tmp.
    std::string failure = UpdateFailure(updater, [&calls](DownloadState& state) {
        ++calls;
        state.AbortDownload = true;
    });
    EXPECT_EQ(failure, "Update aborted by downloadState.AbortDownload.");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(SessionClosed());
    EXPECT_FALSE(fs::exists("tmp"));
    EXPECT_EQ(Installed(), before);
}

struct SlowDownloadCase {
    const char* Name;
    std::function<void(FakeUpdateService&)> Slow;
};

TEST_F(UpdaterTest, AnAbortAlsoEndsAStalledBodyAndTheWaitOfARetry) {
    const auto before = Installed();
    // a.bin is short and finishes. b.bin then either stalls after 10 bytes or is first answered
    // 429 with a retry delay longer than the 20 seconds the test waits.
    const std::vector<SlowDownloadCase> cases = {
        {"stalled body", [](FakeUpdateService& s) { s.Shapes["data/b.bin"] = {.StallAfter = 10}; }},
        {"retry wait",
         [](FakeUpdateService& s) {
             s.FirstAnswers["data/b.bin"] = {{.Status = 429, .Headers = {{"X-Retry-After", "60000"}}}};
         }},
    };
    Updater updater = CheckedUpdater();
    for (const SlowDownloadCase& entry : cases) {
        SCOPED_TRACE(entry.Name);
        service_.Shapes.clear();
        service_.FirstAnswers.clear();
        OpenSession();
        Serve("Added", "data/a.bin", std::string(10, 'a'));
        Serve("Added", "data/b.bin", std::string(100, 'b'));
        entry.Slow(service_);
        std::promise<DownloadState*> running;
        bool told = false;
        auto task = updater.ApplyUpdate([&running, &told](DownloadState& state) {
            // std::exchange lets only the first call set the promise; a second set_value would
            // throw std::future_error.
            if (!std::exchange(told, true)) running.set_value(&state);
        });
        // The game's main thread sets the flag while the update waits for b.bin.
        DownloadState* state = running.get_future().get();
        // Leaves the update time to reach the stall or the retry wait before the flag is set.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state->AbortDownload = true;

        // WaitFor returns false if the task has not ended within 20 seconds.
        EXPECT_TRUE(task.WaitFor(std::chrono::seconds(20))) << "the abort did not end the wait";
        EXPECT_EQ(FailureOf(task), "Update aborted by downloadState.AbortDownload.");
        EXPECT_FALSE(fs::exists("tmp"));
        EXPECT_EQ(Installed(), before);
    }
    EXPECT_EQ(RequestsTo("/v1/updates/session/", "DELETE").size(), cases.size());
    std::size_t requestsOfB = 0;
    for (const auto& request : RequestsTo("/v1/updates/download-file/")) {
        requestsOfB += request.Query.at("file_path") == "data/b.bin";
    }
    // One request for b.bin per case: in the retry case that is the 429, so no retry was sent
    // after the abort.
    EXPECT_EQ(requestsOfB, cases.size()) << "no retry after the abort";
}

// [SECTION] The temporary folders are the game's own

// A folder outside the game with an "update" folder of its own, holding a file, a trash and what
// looks like the journal of an unfinished update naming installed files.
void FillOutside(const fs::path& outside) {
    // If the updater read this journal through a link, it would undo data/a.txt or bring
    // stranger.txt into data; the tests check that neither happens.
    WriteFile(outside / "update/precious.txt", "precious");
    WriteFile(outside / "update/trash/xxxxxxxx.xxx", "stranger");
    WriteFile(outside / "update/journal",
              Json{{"placed", "data/a.txt"}}.dump() + "\n" +
                  Json{{"trashed", "tmp/update/trash/xxxxxxxx.xxx"}, {"name", "data/stranger.txt"}}.dump() + "\n");
}

struct LinkCase {
    const char* Name;
    std::function<void(const fs::path& outside)> Link;
};

// Either tmp itself links outside, or tmp is real and tmp/update links to outside's "update".
const std::vector<LinkCase> LinkCases = {
    {"tmp", [](const fs::path& outside) { fs::create_directory_symlink(outside, "tmp"); }},
    {"tmp/update",
     [](const fs::path& outside) {
         fs::create_directory("tmp");
         fs::create_directory_symlink(outside / "update", "tmp/update");
     }},
};

TEST_F(UpdaterTest, AnUpdateRemovesALinkedTmpFolderAsALinkAndNeverGoesThroughIt) {
    fs::create_directories(outside_);
    FillOutside(outside_);
    const auto outside = Tree(outside_);
    Updater updater = CheckedUpdater();
    for (const LinkCase& entry : LinkCases) {
        SCOPED_TRACE(entry.Name);
        // Removes the previous case's tmp; remove_all deletes a link without following it.
        fs::remove_all("tmp");
        // Restores the old content, since the previous case replaced a.txt.
        WriteFile("data/a.txt", "old a");
        entry.Link(outside_);
        OpenSession();
        Serve("Changed", "data/a.txt", "new a");

        EXPECT_EQ(UpdateFailure(updater), "");
        EXPECT_EQ(ReadFile("data/a.txt"), "new a");
        EXPECT_FALSE(fs::exists("data/stranger.txt"));
        EXPECT_FALSE(fs::is_symlink("tmp"));
        EXPECT_FALSE(fs::is_symlink("tmp/update"));
        // The outside folder is unchanged, byte for byte.
        EXPECT_EQ(Tree(outside_), outside);
    }
}

TEST_F(UpdaterTest, DeleteTempDirectoryRemovesALinkedTmpFolderAsALink) {
    WriteFile("data/a.txt", "old a");
    const auto before = Installed();
    fs::create_directories(outside_);
    FillOutside(outside_);
    const auto outside = Tree(outside_);
    for (const LinkCase& entry : LinkCases) {
        SCOPED_TRACE(entry.Name);
        entry.Link(outside_);

        EXPECT_TRUE(Updater::DeleteTempDirectory());
        // symlink_status also sees a link, so nothing named tmp is left, not even a link.
        EXPECT_FALSE(fs::exists(fs::symlink_status("tmp")));
        EXPECT_EQ(Installed(), before);
        EXPECT_EQ(Tree(outside_), outside);
    }
}

TEST_F(UpdaterTest, ATmpFolderSwappedForALinkDuringTheUpdateStopsItBeforeAnythingGoesThrough) {
    WriteFile("data/a.txt", "old a");
    const auto before = Installed();
    fs::create_directories(outside_ / "update");
    const auto outside = Tree(outside_);
    OpenSession();
    Serve("Changed", "data/a.txt", "new a");
    Serve("Added", "data/b.txt", "new b");
    Updater updater = CheckedUpdater();

    // On the first call with at most 5 bytes downloaded, tmp is moved aside and a link to outside_
    // takes its place. The update must notice the link before writing anything through it.
    // Installed() skips "tmp-moved" by its prefix.
    std::string failure = UpdateFailure(updater, [this](DownloadState& state) {
        if (state.DownloadedBytes() > 5) return;
        fs::rename("tmp", "tmp-moved");
        fs::create_directory_symlink(outside_, "tmp");
    });

    EXPECT_THAT(failure, HasSubstr("symbolic link"));
    EXPECT_EQ(Tree(outside_), outside);
    EXPECT_EQ(Installed(), before);
    EXPECT_TRUE(Updater::DeleteTempDirectory());
    EXPECT_EQ(Tree(outside_), outside);
}

// [SECTION] Failures among the moves, and journals left behind

TEST_F(UpdaterTest, AFailureWhileMovingPutsEveryInstalledEntryBack) {
    WriteFile("data/a.txt", "a is a file");
    WriteFile("data/b.txt", "old b");
    WriteFile("data/old/x.txt", "old x");
    const auto before = Installed();
    OpenSession();
    Serve("Changed", "data/b.txt", "new b");
    Serve("Added", "data/new/c.txt", "new c");
    // Its folder would have to replace a file: the last move fails.
    Serve("Added", "data/a.txt/d.txt", "new d");
    List("Removed", Folder, "data/old");
    Updater updater = CheckedUpdater();

    EXPECT_NE(UpdateFailure(updater), "");

    EXPECT_EQ(Installed(), before);
    EXPECT_FALSE(fs::exists(UpdateJournal::Path));
    // The trash is empty again: every trashed entry went back.
    EXPECT_TRUE(fs::is_empty("tmp/update/trash"));
    EXPECT_TRUE(SessionClosed());
    EXPECT_TRUE(Updater::DeleteTempDirectory());
    EXPECT_EQ(Installed(), before);
}

TEST_F(UpdaterTest, APlacementStoppedRightAfterItHappenedIsUndoneAsTheJournalKnowsItFirst) {
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"a file moved into place", [] { testing::FailMoveOnto("data/b.txt", FileFault::SucceedThenFail); }},
        {"a folder created for a file", [] { testing::FailFolderCreation("data/dir", FileFault::SucceedThenFail); }},
    };
    WriteFile("data/a.txt", "old a");
    WriteFile("data/b.txt", "old b");
    WriteFile("data/dir/keep.txt", "old keep");
    const auto before = Installed();
    Updater updater = CheckedUpdater();
    for (const auto& [name, arm] : cases) {
        SCOPED_TRACE(name);
        OpenSession();
        Serve("Changed", "data/a.txt", "new a");
        Serve("Changed", "data/b.txt", "new b");
        List("Changed", Folder, "data/dir");
        Serve("Changed", "data/dir/keep.txt", "new keep");
        arm();

        // The text is that of the injected error.
        EXPECT_THAT(UpdateFailure(updater), HasSubstr("Input/output error"));
        EXPECT_EQ(Installed(), before);
        EXPECT_FALSE(fs::exists(UpdateJournal::Path));
        EXPECT_TRUE(fs::is_empty("tmp/update/trash"));
        EXPECT_TRUE(Updater::DeleteTempDirectory());
    }
}

TEST_F(UpdaterTest, ARollbackPutsBackEveryEntryItCanAndNamesTheRest) {
    WriteFile("data/a.txt", "old a");
    WriteFile("data/b.txt", "old b");
    WriteFile("data/c.txt", "old c");
    const auto before = Installed();
    OpenSession();
    Serve("Changed", "data/a.txt", "new a");
    Serve("Changed", "data/b.txt", "new b");
    Serve("Changed", "data/c.txt", "new c");
    // The first placement fails; then b.txt cannot go back, which must not keep a.txt and c.txt
    // from going back.
    testing::FailMoveOnto("data/a.txt", FileFault::SucceedThenFail);
    testing::FailMoveOnto("data/b.txt", FileFault::Refuse);
    Updater updater = CheckedUpdater();

    std::string failure = UpdateFailure(updater);

    EXPECT_THAT(failure, HasSubstr("Input/output error"));
    EXPECT_THAT(failure, HasSubstr("not put back: data/b.txt (kept as tmp/update/trash/"));
    // a.txt may appear as the failing path, but not in the "(kept as" form used for entries left
    // in the trash.
    EXPECT_THAT(failure, Not(HasSubstr("data/a.txt (")));
    EXPECT_THAT(failure, Not(HasSubstr("data/c.txt")));
    EXPECT_EQ(ReadFile("data/a.txt"), "old a");
    EXPECT_EQ(ReadFile("data/c.txt"), "old c");
    EXPECT_FALSE(fs::exists("data/b.txt"));
    std::vector<std::string> trash;
    for (const auto& [name, content] : Tree("tmp/update/trash")) trash.push_back(content);
    EXPECT_EQ(trash, std::vector<std::string>{"old b"});
    // The journal is kept because b.txt is still in the trash.
    EXPECT_TRUE(fs::exists(UpdateJournal::Path));

    // Once the way is clear the rest goes back too.
    EXPECT_TRUE(Updater::DeleteTempDirectory());
    EXPECT_FALSE(fs::exists("tmp"));
    EXPECT_EQ(Installed(), before);
}

// What an update had done when it stopped without finishing: a.txt and the folder old/ trashed,
// b.txt trashed and replaced, new/c.txt placed in a folder it created, and the placement of d.txt
// and the trashing of keep.txt written down but not yet made.
void LeaveAnUnfinishedUpdate() {
    // Each journal entry is written before its operation, so the journal can name a step that
    // never happened, such as the trashing of keep.txt and the last placement.
    fs::create_directories("tmp/update/trash");
    UpdateJournal journal;
    journal.Trashing("tmp/update/trash/aaaaaaaa.aaa", "data/a.txt");
    fs::rename("data/a.txt", "tmp/update/trash/aaaaaaaa.aaa");
    journal.Trashing("tmp/update/trash/bbbbbbbb.bbb", "data/b.txt");
    fs::rename("data/b.txt", "tmp/update/trash/bbbbbbbb.bbb");
    journal.Trashing("tmp/update/trash/cccccccc.ccc", "data/old");
    fs::rename("data/old", "tmp/update/trash/cccccccc.ccc");
    // Written down, never moved: data/keep.txt stays where it is.
    journal.Trashing("tmp/update/trash/dddddddd.ddd", "data/keep.txt");
    WriteFile("tmp/update/eeeeeeee.eee", "new b");
    journal.Placing("tmp/update/eeeeeeee.eee", "data/b.txt");
    fs::rename("tmp/update/eeeeeeee.eee", "data/b.txt");
    journal.CreatingFolder("data/new");
    fs::create_directory("data/new");
    WriteFile("tmp/update/ffffffff.fff", "new c");
    journal.Placing("tmp/update/ffffffff.fff", "data/new/c.txt");
    fs::rename("tmp/update/ffffffff.fff", "data/new/c.txt");
    // The moment of a crash: written down, not yet moved.
    WriteFile("tmp/update/gggggggg.ggg", "new d");
    journal.Placing("tmp/update/gggggggg.ggg", "data/d.txt");
}

// Undoing must restore a.txt, b.txt and old/, remove the placed new/c.txt and its folder, and
// leave d.txt and keep.txt alone.
TEST_F(UpdaterTest, DeleteTempDirectoryUndoesAnUnfinishedUpdateFirst) {
    WriteFile("data/a.txt", "old a");
    WriteFile("data/b.txt", "old b");
    WriteFile("data/keep.txt", "keep");
    WriteFile("data/old/x.txt", "old x");
    // Whatever stands where a placement that never happened would have gone is not the update's.
    WriteFile("data/d.txt", "the player's");
    const auto before = Installed();
    LeaveAnUnfinishedUpdate();

    EXPECT_TRUE(Updater::DeleteTempDirectory());

    EXPECT_FALSE(fs::exists("tmp"));
    EXPECT_EQ(Installed(), before);
}

TEST_F(UpdaterTest, AJournalOfAnEarlierUpdaterIsUndoneToo) {
    WriteFile("data/a.txt", "old a");
    const auto before = Installed();
    fs::create_directories("tmp/update/trash");
    fs::rename("data/a.txt", "tmp/update/trash/aaaaaaaa.aaa");
    WriteFile("data/a.txt", "new a");
    WriteFile("data/new/c.txt", "new c");
    // Placements written down after they were made, without the name they came from.
    WriteFile(UpdateJournal::Path, R"({"name":"data/a.txt","trashed":"tmp/update/trash/aaaaaaaa.aaa"})" "\n"
                                   R"({"placed":"data/a.txt"})" "\n" R"({"folder":"data/new"})" "\n"
                                   R"({"placed":"data/new/c.txt"})" "\n");

    // Undoing removes the placed a.txt and new/c.txt and the folder, then returns the trashed
    // a.txt.
    EXPECT_TRUE(Updater::DeleteTempDirectory());

    EXPECT_FALSE(fs::exists("tmp"));
    EXPECT_EQ(Installed(), before);
}

TEST_F(UpdaterTest, TrashThatCannotBePutBackSurvivesUntilItCanBe) {
    WriteFile("data/a.txt", "old a");
    WriteFile("data/b.txt", "old b");
    WriteFile("data/keep.txt", "keep");
    WriteFile("data/old/x.txt", "old x");
    const auto before = Installed();
    LeaveAnUnfinishedUpdate();
    // A file nobody wrote down stands where a.txt has to go back.
    WriteFile("data/a.txt", "stray");

    // Returns false while anything is still in the trash. The trashed a.txt and the journal are
    // kept so a later call can finish.
    EXPECT_FALSE(Updater::DeleteTempDirectory());
    EXPECT_EQ(ReadFile("tmp/update/trash/aaaaaaaa.aaa"), "old a");
    EXPECT_TRUE(fs::exists(UpdateJournal::Path));
    // Everything else went back.
    EXPECT_EQ(ReadFile("data/b.txt"), "old b");
    EXPECT_EQ(ReadFile("data/old/x.txt"), "old x");
    EXPECT_FALSE(fs::exists("data/new"));
    // A new update will not clear the way either, and says what is left.
    OpenSession();
    Updater updater = CheckedUpdater();
    std::string failure = UpdateFailure(updater);
    EXPECT_THAT(failure, HasSubstr("could not be put back"));
    EXPECT_THAT(failure, HasSubstr("data/a.txt (kept as tmp/update/trash/aaaaaaaa.aaa)"));
    EXPECT_EQ(ReadFile("tmp/update/trash/aaaaaaaa.aaa"), "old a");

    // Once the way is clear, the restored b.txt is not taken for the placed one.
    fs::remove("data/a.txt");
    EXPECT_TRUE(Updater::DeleteTempDirectory());
    EXPECT_FALSE(fs::exists("tmp"));
    EXPECT_EQ(Installed(), before);
}

// [SECTION] Hashes

TEST(UpdaterHashes, DecodeHashAddsMissingPaddingAndRefusesInvalidText) {
    const std::vector<uint8_t> sixteen = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // The same sixteen bytes decode with or without padding. "+/8=" covers the two
    // non-alphanumeric Base64 characters, and an empty hash decodes to no bytes.
    EXPECT_EQ(Updater::DecodeHash("AAECAwQFBgcICQoLDA0ODw=="), sixteen);
    EXPECT_EQ(Updater::DecodeHash("AAECAwQFBgcICQoLDA0ODw"), sixteen);
    EXPECT_EQ(Updater::DecodeHash("+/8="), (std::vector<uint8_t>{0xFB, 0xFF}));
    EXPECT_EQ(Updater::DecodeHash(""), std::vector<uint8_t>{});
    // Refused: a single character, characters outside Base64, padding in the middle or too much of
    // it, and a space.
    for (const char* invalid : {"A", "!!!!", "AA=A", "A===", "AAAA=AAA", "AA AA"}) {
        EXPECT_THROW(Updater::DecodeHash(invalid), UpdateFailedException) << invalid;
    }
}

}  // namespace
}  // namespace tarnovia
