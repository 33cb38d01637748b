// Signals that come from outside (SIGINT, SIGTERM, SIGQUIT, SIGALRM and the
// like) are blocked in every thread and taken by a thread of its own with
// sigwait: it removes the file with ordinary code, and it waits for a
// rename in progress instead of racing it. Signals that a thread brings on
// itself (SIGXFSZ from a write past the file-size limit, SIGPIPE from one
// to a pipe whose reader has gone, or a crash) can only be taken by that
// thread: a handler removes the file there.
#include "files/interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <thread>

namespace {

std::mutex guard;

// Never destroyed: the signal thread may still read it while the program exits.
std::string& FileToRemove() {
    static auto* path = new std::string;
    return *path;
}

// The same name for the handler, which may not allocate or lock: empty when
// there is none (or it is too long to hold).
char handler_file[PATH_MAX];
std::atomic<bool> handler_file_set{false};

// Those that end the program by default. SIGPIPE comes from within: a
// write to standard output or error whose reader has gone, while OUTPUT's
// temporary file may be growing.
constexpr int kFromOutside[] = {SIGHUP,  SIGINT, SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                                SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGXCPU, SIGSTKFLT};
constexpr int kFromWithin[] = {SIGXFSZ, SIGPIPE, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGABRT};

bool Ignored(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Ends the program as `signal_number` would have, from a thread that has it
// blocked or is handling it.
[[noreturn]] void EndBy(int signal_number) {
    sigset_t this_one;
    sigemptyset(&this_one);
    sigaddset(&this_one, signal_number);
    signal(signal_number, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &this_one, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

[[noreturn]] void TakeSignals(sigset_t signals) {
    int signal_number = 0;
    while (sigwait(&signals, &signal_number) != 0) {
    }
    // Kept locked: nothing may create or rename a file from here on.
    guard.lock();
    if (!FileToRemove().empty()) unlink(FileToRemove().c_str());
    EndBy(signal_number);
}

void OnSignalFromWithin(int signal_number) {
    if (handler_file_set.load()) unlink(handler_file);
    EndBy(signal_number);
}

}  // namespace

void StartCatchingInterrupts() {
    sigset_t signals;
    sigemptyset(&signals);
    bool any = false;
    const auto take = [&](int signal_number) {
        if (Ignored(signal_number)) return;
        sigaddset(&signals, signal_number);
        any = true;
    };
    for (const int signal_number : kFromOutside) take(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) take(signal_number);
    for (const int signal_number : kFromWithin) {
        if (Ignored(signal_number)) continue;
        struct sigaction action {};
        action.sa_handler = OnSignalFromWithin;
        sigemptyset(&action.sa_mask);
        sigaction(signal_number, &action, nullptr);
    }
    if (!any) return;
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(TakeSignals, signals).detach();
}

std::unique_lock<std::mutex> HoldInterrupts() { return std::unique_lock(guard); }

void RemoveOnInterrupt(const std::string& path) {
    FileToRemove() = path;
    handler_file_set = false;
    if (!path.empty() && path.size() < sizeof handler_file) {
        std::memcpy(handler_file, path.c_str(), path.size() + 1);
        handler_file_set = true;
    }
}
