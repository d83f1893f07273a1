/*
 * Sets up the screen tests: it copies the game's English and Russian packs into the test folder,
 * writes the menu sounds and a version 1.2.0 state file, stores default options, and starts a
 * loopback HTTP server whose handler is a FakeUpdateService. Tests configure the service through
 * its public fields and through Serve, Remove, Hold and Release before the game asks it, and
 * Handle answers snapshot, session and download requests from that recorded state. The fixture's
 * helpers run frames until a condition holds, count spoken texts against the English pack in the
 * source tree, and watch for files the game leaves behind.
 */
#include "ScreensTestSupport.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "framework/sound/Sound.h"
#include "game/storage/DataStorage.h"
#include "shared/manifest/StateWriter.h"
#include "shared/updater/UpdatesService.h"

namespace vantorel::testing {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// The game's own language packs, beside the tests in the source tree.
fs::path AssetPack(const std::string& name) {
    // Three parent_path steps climb from tests/shell/ScreensTestSupport.cpp to the folder that
    // holds tests, so "english" resolves to assets/languages/english.lng there.
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "assets/languages" / (name + ".lng");
}

Json ReadJson(const fs::path& path) {
    std::ifstream stream(path);
    // A missing file reads as empty input, so it throws nlohmann's parse error, just as invalid
    // JSON does.
    return Json::parse(stream);
}

std::string Md5Base64(const std::string& content) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // MD5 gives 16 bytes in length, which EVP_EncodeBlock turns into 24 Base64 characters plus a
    // NUL, well within the 64-byte buffer; the returned size leaves out the NUL.
    EVP_Digest(content.data(), content.size(), digest, &length, EVP_md5(), nullptr);
    unsigned char encoded[64];
    int size = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(size));
}

void WriteManifest() {
    tarnovia::State state;
    state.state_file_version = 1;
    // This matches the default SnapshotVersion and the CurrentVersion that Start sets, so by
    // default the service announces the installed version.
    state.game_version = wembric::Version(1, 2, 0);
    state.state_file_path = "data/state.dat";
    auto bytes = tarnovia::StateWriter::Write(state, tarnovia::State::Digest{});
    std::ofstream("data/state.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void AddTexts(const std::string& pack, const std::map<std::string, std::string>& texts) {
    fs::path path = fs::path("data/languages") / (pack + ".lng");
    // This reads the copy that SetUp places in data/languages, so it needs SetUp first; the source
    // pack that EnglishText reads stays as it is.
    Json json = ReadJson(path);
    for (const auto& [key, text] : texts) json[key] = text;
    std::ofstream(path, std::ios::trunc) << json.dump();
}

std::string EnglishText(const std::string& key) { return ReadJson(AssetPack("english")).at(key).get<std::string>(); }

// [SECTION] The update service

void FakeUpdateService::Serve(const std::string& name, const std::string& content, std::chrono::milliseconds delay,
                              bool wrongDigest) {
    // Serving a name again replaces its content and clears any hold, yet the name is listed twice
    // in the session and both sizes are counted.
    files_[name] = {content, delay};
    added_.push_back(name);
    // Hashing the content plus "changed" makes the announced hash differ from that of the bytes
    // actually served.
    digests_.push_back(Md5Base64(wrongDigest ? content + "changed" : content));
    servedBytes_ += static_cast<int64_t>(content.size());
}

void FakeUpdateService::Remove(const std::string& name) { removed_.push_back(name); }

// The name must already be served, or at throws std::out_of_range, and a later Serve of the same
// name drops this gate.
void FakeUpdateService::Hold(const std::string& name) { files_.at(name).Held = std::make_shared<Gate>(); }

void FakeUpdateService::Release(const std::string& name) {
    Gate& gate = *files_.at(name).Held;
    {
        std::lock_guard lock(gate.Lock);
        // Open is set under the gate's lock, so a waiter in Handle cannot miss it between checking
        // its predicate and sleeping; a Release that comes before the download request makes the
        // later wait return at once.
        gate.Open = true;
    }
    gate.Opened.notify_all();
}

FakeUpdateService::Server::Response FakeUpdateService::Handle(const Server::Request& request) const {
    if (request.Path == "/v1/updates/snapshot/") {
        return {.Status = SnapshotStatus, .Reason = "Whatever", .Body = Json{{"game_version", SnapshotVersion}}.dump()};
    }
    if (request.Path == "/v1/updates/session/" && request.Method == "POST") {
        Json diff = {{"Removed", Json::array()}, {"Added", Json::array()}, {"Changed", Json::array()}};
        for (std::size_t i = 0; i < added_.size(); ++i) {
            diff["Added"].push_back({{"Type", 1}, {"Name", added_[i]}, {"Size", 0}, {"Hash", digests_[i]}});
        }
        for (const std::string& name : removed_) diff["Removed"].push_back({{"Type", 1}, {"Name", name}, {"Size", 0}});
        Json session = {{"Session_Id", "session-1"},
                        {"Diff", diff},
                        {"total_download_bytes", AnnouncedBytes.value_or(servedBytes_)}};
        return {.Body = session.dump()};
    }
    if (request.Path == "/v1/updates/session/" && request.Method == "DELETE") return {.Delay = CloseDelay};
    if (request.Path == "/v1/updates/download-file/") {
        // Query.at throws if the request lacks a file_path parameter, and a name that was never
        // served gets 404.
        auto file = files_.find(request.Query.at("file_path"));
        if (file == files_.end()) return {.Status = 404, .Reason = "Not Found"};
        if (const auto& gate = file->second.Held) {
            std::unique_lock lock(gate->Lock);
            // The request blocks until Release or ten seconds, then serves the file either way.
            gate->Opened.wait_for(lock, std::chrono::seconds(10), [&gate] { return gate->Open; });
        }
        return {.Body = file->second.Content, .Delay = file->second.Delay};
    }
    // Any other path or method, such as a GET of the session, gets 400.
    return {.Status = 400, .Reason = "Bad Request"};
}

// [SECTION] The fixture

void ScreensTest::SetUp() {
    ShellTest::SetUp();
    for (std::string pack : {"english", "russian"}) {
        fs::copy_file(AssetPack(pack), fs::path("data/languages") / (pack + ".lng"),
                      fs::copy_options::overwrite_existing);
    }
    for (const char* sound : {"Menu/Music.ogg", "Menu/Error.ogg", "Menu/StoreInfoOpen.ogg", "Menu/StoreInfoClose.ogg",
                              "Menu/StoreInfoClick.ogg", "Menu/StoreInfoEdge.ogg", "Menu/Slider.ogg",
                              "Menu/TabSwitch.ogg", "Menu/CheckboxOn.ogg", "Menu/CheckboxOff.ogg"}) {
        WriteSound(sound);
    }
    WriteManifest();
    // The server exists before UpdatesService points at its port, and StoreOptions runs last, so
    // the options file holds the defaults when a test starts the game.
    Server = std::make_unique<tarnovia::testing::LoopbackHttpServer>(
        [this](const FakeUpdateService::Server::Request& request) { return Service.Handle(request); });
    tarnovia::UpdatesService::UseLoopbackEndpointForTests(Server->Port());
    StoreOptions();
}

void ScreensTest::TearDown() {
    tarnovia::UpdatesService::ResetEndpointForTests();
    ShellTest::TearDown();
    Server.reset();
}

void ScreensTest::StoreOptions(const std::function<void(OptionsStorage&)>& change) {
    DataStorage::Options = std::make_unique<OptionsStorage>();
    DataStorage::Options->LanguagePackName = "english";
    DataStorage::Options->FirstLaunch = false;
    DataStorage::Options->CheckForUpdatesOnStartup = false;
    if (change) change(*DataStorage::Options);
    DataStorage::SaveOptions();
    // Resetting makes the next start read the options back from disk rather than from this object.
    DataStorage::Options.reset();
}

void ScreensTest::Start() {
    DataStorage::CurrentVersion = wembric::Version(1, 2, 0);
    StartGame();
    RecordMenuSounds();
}

bool ScreensTest::FramesUntil(const std::function<bool()>& condition) {
    // Each round draws one 1 ms frame and sleeps 5 ms, so 2000 rounds take at least ten seconds;
    // the condition is checked once more after the last frame.
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        Frame(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

void ScreensTest::PlayAudioToTheEnd() {
    std::vector<float> samples;
    wembric::Sound::FmodSystem()->RenderOffline(wembric::Sound::SampleRate, samples);
}

int ScreensTest::Holding(const std::vector<std::string>& texts, const std::string& text) {
    // Matching is by substring, so a key's text counts even inside a longer spoken line.
    return static_cast<int>(std::count_if(
        texts.begin(), texts.end(), [&](const std::string& spoken) { return spoken.find(text) != std::string::npos; }));
}

int ScreensTest::SpokenCount(const std::vector<std::string>& texts, const std::string& key) {
    // This uses the source tree's English pack, so texts added with AddTexts are not seen here.
    return Holding(texts, EnglishText(key));
}

std::vector<fs::path> ScreensTest::ErrorLogs() const {
    std::vector<fs::path> logs;
    if (!fs::exists("userData/errorLogs")) return logs;
    for (const auto& entry : fs::directory_iterator("userData/errorLogs")) logs.push_back(entry.path());
    return logs;
}

void ScreensTest::WriteRestartMarkerProgram() {
    fs::path program = Folder / "Vantorel";
    // The script touches the marker by its absolute path, so it works from whatever directory it
    // is started in.
    std::ofstream(program) << "#!/bin/sh\ntouch \"" << (Folder / "restarted").string() << "\"\n";
}

bool ScreensTest::Restarted() const {
    // Polls up to 200 times at 20 ms, about four seconds, and stops early once the marker appears.
    for (int i = 0; i < 200 && !fs::exists(Folder / "restarted"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fs::exists(Folder / "restarted");
}

}  // namespace vantorel::testing
