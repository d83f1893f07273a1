// Preloaded into the program by the fatal-error test: a stand-in for the C library's waitpid whose
// first wait for a child on a thread other than the main thread throws, as a failure that nothing
// catches escaping one of the program's worker threads. Every other call is the C library's own.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace {

std::atomic<bool> thrown{false};

bool OnTheMainThread() { return ::getpid() == static_cast<pid_t>(::syscall(SYS_gettid)); }

}  // namespace

extern "C" pid_t waitpid(pid_t pid, int* status, int options) {
    if (pid > 0 && options == 0 && !OnTheMainThread() && !thrown.exchange(true)) {
        throw std::runtime_error("The wait for a child process failed on a worker thread");
    }
    using WaitPid = pid_t (*)(pid_t, int*, int);
    static const auto real = reinterpret_cast<WaitPid>(::dlsym(RTLD_NEXT, "waitpid"));
    return real(pid, status, options);
}
