// The three signals are blocked in every thread and taken by a thread of its
// own with sigwait: it removes the file with ordinary code, and it waits for
// a rename in progress instead of racing it.
#include "interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

namespace {

std::mutex guard;

// Never destroyed: the signal thread may still read it while the program exits.
std::string& FileToRemove() {
    static auto* path = new std::string;
    return *path;
}

[[noreturn]] void TakeSignals(sigset_t signals) {
    int signal_number = 0;
    while (sigwait(&signals, &signal_number) != 0) {
    }
    // Kept locked: nothing may create or rename a file from here on.
    guard.lock();
    if (!FileToRemove().empty()) unlink(FileToRemove().c_str());
    sigset_t this_one;
    sigemptyset(&this_one);
    sigaddset(&this_one, signal_number);
    signal(signal_number, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &this_one, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

void StartTakingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    bool any = false;
    for (const int signal_number : {SIGHUP, SIGINT, SIGTERM}) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            sigaddset(&signals, signal_number);
            any = true;
        }
    }
    if (!any) return;
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(TakeSignals, signals).detach();
}

}  // namespace

std::unique_lock<std::mutex> HoldInterrupts() {
    static const bool started = (StartTakingSignals(), true);
    static_cast<void>(started);
    return std::unique_lock(guard);
}

void RemoveOnInterrupt(const std::string& path) { FileToRemove() = path; }
