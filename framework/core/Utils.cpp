#include "framework/core/Utils.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <typeinfo>

#include <cxxabi.h>

#include "framework/core/AudioEngineLink.h"
#include "framework/input/GameWindow.h"
#include "framework/platform/Process.h"

namespace wembric {

std::function<void(std::exception_ptr)> Utils::FatalErrorCallback;

namespace {

std::mutex handlerLock;
Utils::Handler installedHandler;
std::atomic<bool> handling{false};

void OnTerminate() {
    Utils::RaiseUnhandled(std::current_exception());
    std::abort();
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
    // A second failing thread waits here for the first one to end the process.
    if (handling.exchange(true)) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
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
    try {
        GameWindow::ShowMessageBox("Fatal error", "The application will be terminated");
    } catch (...) {
    }
    platform::ExitProcess(1);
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
}

}  // namespace wembric
