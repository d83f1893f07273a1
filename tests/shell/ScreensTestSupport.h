// Shared set-up of the tests of the start-up, update and exit screens and the options form: the
// shell test folder with the game's own English and Russian packs, the options of a player who
// chose English (first launch over, no check at start unless a test asks), the sounds these
// screens play, an install manifest of version 1.2.0, and a loopback update service whose answers
// each test sets.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "ShellTestSupport.h"
#include "framework/screens/ScreenStack.h"
#include "game/storage/OptionsStorage.h"

namespace vantorel::testing {

// Adds texts to "data/languages/<pack>.lng" (a JSON object of strings), replacing equal keys.
void AddTexts(const std::string& pack, const std::map<std::string, std::string>& texts);
// The text of a key in the game's own English pack.
std::string EnglishText(const std::string& key);

// The update service as the screens need it: the newest version, and one session whose files are
// served from memory, each after its own delay.
class FakeUpdateService {
public:
    using Server = tarnovia::testing::LoopbackHttpServer;

    int SnapshotStatus = 200;
    std::string SnapshotVersion = "1.2.0";
    // The session's total announced bytes; by default the sum of the served files.
    std::optional<int64_t> AnnouncedBytes;
    // How long closing the session takes: an update stays unfinished that long after its files.
    std::chrono::milliseconds CloseDelay{0};

    // A file of the session's "Added" list with its digest; `wrongDigest` announces another one.
    void Serve(const std::string& name, const std::string& content, std::chrono::milliseconds delay = {},
               bool wrongDigest = false);
    // An entry of the session's "Removed" list.
    void Remove(const std::string& name);
    // The served file's download waits until Release (at most ten seconds), so a test decides when
    // it arrives, however long its own frames take on a busy machine.
    void Hold(const std::string& name);
    void Release(const std::string& name);

    Server::Response Handle(const Server::Request& request) const;

private:
    struct Gate {
        std::mutex Lock;
        std::condition_variable Opened;
        bool Open = false;
    };
    struct File {
        std::string Content;
        std::chrono::milliseconds Delay;
        std::shared_ptr<Gate> Held;
    };
    std::map<std::string, File> files_;
    std::vector<std::string> added_;
    std::vector<std::string> digests_;
    std::vector<std::string> removed_;
    int64_t servedBytes_ = 0;
};

class ScreensTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the options the next start reads, after `change` had its say.
    void StoreOptions(const std::function<void(OptionsStorage&)>& change = nullptr);
    // Starts the game as the start-up does (first screen included), with the menu sounds recorded.
    void Start();
    // The game's screen stack.
    wembric::ScreenStack& Screens() { return TheGame->Screens; }
    // The top screen as a T, or null.
    template <class T>
    std::shared_ptr<T> Top() {
        return std::dynamic_pointer_cast<T>(Screens().Top());
    }
    // Whether a screen of type T is anywhere on the stack.
    template <class T>
    bool OnStack() {
        for (const auto& screen : Screens().Screens) {
            if (std::dynamic_pointer_cast<T>(screen)) return true;
        }
        return false;
    }
    // Frames of 1 ms until the condition holds (false after about ten seconds of real time).
    bool FramesUntil(const std::function<bool()>& condition);
    // Renders enough audio for every sound of these tests to end.
    void PlayAudioToTheEnd();
    // How many of the texts hold `text` (a control's description adds its kind to its label).
    static int Holding(const std::vector<std::string>& texts, const std::string& text);
    // How many of the texts hold the text of `key` in the English pack.
    static int SpokenCount(const std::vector<std::string>& texts, const std::string& key);
    // The files under "userData/errorLogs".
    std::vector<std::filesystem::path> ErrorLogs() const;
    // An executable "Vantorel" in the program folder that, when a restart starts it, leaves the
    // file "restarted" behind.
    void WriteRestartMarkerProgram();
    // Waits a little for the restarted program's mark.
    bool Restarted() const;

    FakeUpdateService Service;
    std::unique_ptr<tarnovia::testing::LoopbackHttpServer> Server;
};

}  // namespace vantorel::testing
