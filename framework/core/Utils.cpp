#include "framework/core/Utils.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>

#include "framework/core/AudioEngineLink.h"
#include "framework/input/GameWindow.h"
#include "framework/platform/Process.h"
#include "framework/speech/Speech.h"

namespace wembric {

std::function<void(std::exception_ptr)> Utils::FatalErrorCallback;

namespace {

std::mutex handlerLock;
Utils::Handler installedHandler;
std::atomic<bool> handling{false};
std::atomic<std::thread::id> handlingThread;

// The stoppable threads still running, by number, with the way to stop each.
struct StoppableThreads {
    std::mutex Lock;
    std::condition_variable Ended;
    std::map<uint64_t, std::function<void()>> Stops;
    uint64_t Next = 0;
};

// Never destroyed: a thread that outlives the wait at exit still ends through it while the
// statics of the process are destroyed.
StoppableThreads& Stoppable() {
    static auto* threads = new StoppableThreads;
    return *threads;
}

thread_local bool inStoppableThread = false;

void OnTerminate() {
    Utils::RaiseUnhandled(std::current_exception());
    std::abort();
}

// Speaks the text as the process's last words on a thread of its own and waits a moment for it: a
// daemon that is slow or gone holds that thread, never the end of the process.
void SpeakForAMoment(const std::string& text) {
    struct Spoken {
        std::mutex Lock;
        std::condition_variable Done;
        bool Finished = false;
    };
    auto spoken = std::make_shared<Spoken>();
    try {
        std::thread([spoken, text] {
            try {
                Speech::SpeakLastWords(text);
                Speech::WaitUntilSent(std::chrono::milliseconds(Utils::FatalSpeechSendMs));
            } catch (...) {
            }
            {
                std::lock_guard lock(spoken->Lock);
                spoken->Finished = true;
            }
            spoken->Done.notify_all();
        }).detach();
    } catch (...) {
        return;
    }
    std::unique_lock lock(spoken->Lock);
    spoken->Done.wait_for(lock, std::chrono::milliseconds(Utils::FatalSpeechWaitMs), [&] { return spoken->Finished; });
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

}  // namespace

void Utils::SetUnhandledExceptionHandler(Handler handler) {
    std::lock_guard lock(handlerLock);
    installedHandler = std::move(handler);
    std::set_terminate(OnTerminate);
}

void Utils::RaiseUnhandled(std::exception_ptr failure) {
    Handler handler;
    {
        std::lock_guard lock(handlerLock);
        handler = installedHandler;
    }
    if (handler) {
        handler(nullptr, failure);
    } else {
        UnhandledHandler(nullptr, failure);
    }
}

void Utils::UnhandledHandler(void*, std::exception_ptr failure) {
    if (handling.exchange(true)) {
        // The thread that is handling a failure cannot wait for itself.
        if (handlingThread.load() == std::this_thread::get_id()) platform::ExitProcessNow(1);
        // A second failing thread waits here for the first one to end the process.
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    handlingThread = std::this_thread::get_id();
    try {
        AudioEngineLink::Release();
    } catch (...) {
    }
    std::fprintf(stderr, "Fatal error: %s\n", Describe(failure).c_str());
    if (FatalErrorCallback) {
        try {
            FatalErrorCallback(failure);
        } catch (...) {
            std::fprintf(stderr, "The error log could not be written: %s\n",
                         Describe(std::current_exception()).c_str());
        }
    }
    TellPlayer(FatalErrorTitle, FatalErrorMessage);
    // Whatever other threads still do (the main loop among them), nothing is destroyed under them.
    platform::ExitProcessAfterFailure(1);
}

void Utils::TellPlayer(const std::string& title, const std::string& message) {
    SpeakForAMoment(title + ". " + message);
    try {
        GameWindow::ShowMessageBoxFor(title, message, std::chrono::milliseconds(FatalBoxWaitMs));
    } catch (...) {
    }
}

void Utils::RunGuarded(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        RaiseUnhandled(std::current_exception());
    }
}

std::thread Utils::StartThread(std::function<void()> body) {
    return std::thread([body = std::move(body)] { RunGuarded(body); });
}

void Utils::StartStoppableThread(std::function<void()> body, std::function<void()> stop) {
    static std::once_flag hooked;
    std::call_once(hooked, [] { platform::BeforeExitProcess(&Utils::StopThreads); });
    StoppableThreads& threads = Stoppable();
    uint64_t number = 0;
    {
        std::lock_guard lock(threads.Lock);
        number = threads.Next++;
        threads.Stops.emplace(number, std::move(stop));
    }
    std::thread([&threads, number, body = std::move(body)]() mutable {
        inStoppableThread = true;
        {
            // The body and what it holds go before the thread counts as ended.
            std::function<void()> run;
            run.swap(body);
            RunGuarded(run);
        }
        std::function<void()> stop;
        {
            std::lock_guard lock(threads.Lock);
            auto entry = threads.Stops.find(number);
            stop = std::move(entry->second);
            threads.Stops.erase(entry);
        }
        stop = nullptr;
        threads.Ended.notify_all();
    }).detach();
}

void Utils::StopThreads() {
    StoppableThreads& threads = Stoppable();
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard lock(threads.Lock);
        for (const auto& [number, stop] : threads.Stops) stops.push_back(stop);
    }
    for (const auto& stop : stops) {
        if (stop) stop();
    }
    stops.clear();
    std::unique_lock lock(threads.Lock);
    std::size_t own = inStoppableThread ? 1 : 0;
    threads.Ended.wait_for(lock, std::chrono::milliseconds(StopWaitMs), [&] { return threads.Stops.size() <= own; });
}

std::string Utils::Describe(std::exception_ptr failure) {
    if (!failure) return "unknown failure";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return TypeName(typeid(error)) + ": " + error.what();
    } catch (...) {
        return "unknown failure";
    }
}

void Utils::ResetForTests() {
    std::lock_guard lock(handlerLock);
    installedHandler = nullptr;
    FatalErrorCallback = nullptr;
    handling = false;
    handlingThread = std::thread::id();
}

}  // namespace wembric
