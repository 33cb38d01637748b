// A stand-in for the host runtime's string objects: handles name strings
// whose storage holds the prepared length. Every prepare hands out a new
// handle and retires the one it replaces, so a caller that keeps using a
// stale handle is caught.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "guarded_memory.h"
#include "host_string.h"
#include "standin_controls.h"

namespace {

struct HostString {
    std::unique_ptr<char[]> heap;
    GuardedBlock guarded;
    char* data = nullptr;
    std::int32_t storage = 0;   // bytes allocated at data
    std::int32_t reported = 0;  // what HostGetStringBuffer says the length is

    // Storage at `placed` when given, else guarded or from the heap.
    HostString(std::int32_t bytes, std::int32_t length, char* placed, bool use_guard)
        : storage(bytes), reported(length) {
        const auto count = static_cast<std::size_t>(bytes);
        if (placed != nullptr) {
            data = placed;
        } else if (use_guard) {
            guarded = AllocateGuarded(count);
            data = guarded.data;
        } else {
            heap = std::make_unique<char[]>(count);
            data = heap.get();
        }
        std::memset(data, STANDIN_FILL_BYTE, count);
    }
    ~HostString() { ReleaseGuarded(guarded); }
    HostString(const HostString&) = delete;
    HostString& operator=(const HostString&) = delete;
};

struct HostState {
    std::mutex mutex;
    StandinBehaviour behaviour{};
    std::map<HostStringHandle, std::unique_ptr<HostString>> strings;
    std::vector<GuardedBlock> retired;  // inaccessible storage of retired strings
    char* next_storage = nullptr;       // where the next new storage goes
    HostStringHandle next_handle = 0x1000;
    std::int32_t call_count = 0;
    std::vector<StandinCall> calls;
};

HostState& State() {
    static HostState state;
    return state;
}

void Record(HostState& state, const StandinCall& call) {
    ++state.call_count;
    if (state.calls.size() < STANDIN_RECORDED_CALLS) state.calls.push_back(call);
}

std::int32_t ReportedLength(const StandinBehaviour& behaviour, std::int32_t prepared) {
    switch (behaviour.length_mode) {
        case STANDIN_LENGTH_SHORTER: return prepared - behaviour.delta;
        case STANDIN_LENGTH_LONGER: return prepared + behaviour.delta;
        case STANDIN_LENGTH_ZERO: return 0;
        case STANDIN_LENGTH_NEGATIVE: return behaviour.delta > 0 ? -behaviour.delta : -1;
        case STANDIN_LENGTH_EXACT:
        case STANDIN_NO_STORAGE: break;
    }
    return prepared;
}

// Storage is as long as the length reported, so that any write past that
// length leaves it; a host that reports no length still gets the prepared
// room, which must then stay untouched.
std::int32_t StorageSize(const StandinBehaviour& behaviour, std::int32_t prepared) {
    if (behaviour.length_mode == STANDIN_NO_STORAGE) return 0;
    const std::int32_t reported = ReportedLength(behaviour, prepared);
    return std::max(reported > 0 ? reported : prepared, 0);
}

std::unique_ptr<HostString> NewString(HostState& state, std::int32_t storage, std::int32_t reported) {
    const bool guard = state.behaviour.guarded || state.behaviour.retire_inaccessible;
    return std::make_unique<HostString>(storage, reported, std::exchange(state.next_storage, nullptr),
                                        guard);
}

// Frees a string's storage, or makes it inaccessible when asked to.
void Retire(HostState& state, std::unique_ptr<HostString> string) {
    if (string != nullptr && state.behaviour.retire_inaccessible && string->guarded.base != nullptr) {
        RetireGuarded(string->guarded);
        state.retired.push_back(std::exchange(string->guarded, GuardedBlock{}));
    }
}

}  // namespace

extern "C" {

std::int32_t HOST_CALL HostPrepareString(HostStringHandle* result, std::int32_t length) {
    HostState& state = State();
    const std::lock_guard lock(state.mutex);
    StandinCall call{};
    call.kind = STANDIN_CALL_PREPARE;
    call.result_address = result;
    call.handle = *result;
    call.length = length;

    HostStringHandle handle = *result;
    const auto live = state.strings.find(handle);
    const std::int32_t storage = StorageSize(state.behaviour, length);
    const std::int32_t reported = ReportedLength(state.behaviour, length);
    const bool reuse = state.behaviour.reuse_storage && live != state.strings.end() &&
                       live->second->storage == storage && live->second->reported == reported;
    if (!reuse) {
        std::unique_ptr<HostString> old;
        if (live != state.strings.end()) {
            old = std::move(live->second);
            state.strings.erase(live);
        }
        // The new storage is made before the old one goes, as a host that
        // copies or moves strings would.
        const bool keep = (state.behaviour.keep_handle || state.behaviour.reuse_storage) && old != nullptr;
        if (!keep) handle = state.next_handle++;
        state.strings[handle] = NewString(state, storage, reported);
        Retire(state, std::move(old));
    }
    *result = handle;

    call.new_handle = handle;
    Record(state, call);
    return 0;
}

char* HOST_CALL HostGetStringBuffer(HostStringHandle handle, std::int32_t* length) {
    HostState& state = State();
    const std::lock_guard lock(state.mutex);
    StandinCall call{};
    call.kind = STANDIN_CALL_GET_BUFFER;
    call.handle = handle;

    char* data = nullptr;
    std::int32_t reported = 0;
    if (const auto found = state.strings.find(handle); found != state.strings.end()) {
        call.handle_known = 1;
        reported = found->second->reported;
        if (state.behaviour.length_mode != STANDIN_NO_STORAGE) data = found->second->data;
    }
    *length = reported;
    call.length = reported;
    Record(state, call);
    return data;
}

void StandinReset(void) {
    HostState& state = State();
    const std::lock_guard lock(state.mutex);
    state.behaviour = StandinBehaviour{};
    state.strings.clear();
    for (const GuardedBlock& block : state.retired) ReleaseGuarded(block);
    state.retired.clear();
    state.next_storage = nullptr;
    state.call_count = 0;
    state.calls.clear();
}

void StandinSetBehaviour(const StandinBehaviour* behaviour) {
    HostState& state = State();
    const std::lock_guard lock(state.mutex);
    state.behaviour = *behaviour;
}

void StandinPlaceNextStorage(char* address) {
    HostState& state = State();
    const std::lock_guard lock(state.mutex);
    state.next_storage = address;
}

std::int32_t StandinCallCount(void) {
    HostState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.call_count;
}

std::int32_t StandinGetCall(std::int32_t index, StandinCall* call) {
    HostState& state = State();
    const std::lock_guard lock(state.mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= state.calls.size()) return 0;
    *call = state.calls[static_cast<std::size_t>(index)];
    return 1;
}

const char* StandinPeekString(HostStringHandle handle, std::int32_t* size) {
    HostState& state = State();
    const std::lock_guard lock(state.mutex);
    const auto found = state.strings.find(handle);
    if (found == state.strings.end()) {
        *size = 0;
        return nullptr;
    }
    *size = found->second->storage;
    return found->second->data;
}
}
