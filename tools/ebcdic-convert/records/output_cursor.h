// Writes the framers' output into an OutputSink's buffers, handing each on
// once it is full, so that a record or line may straddle two buffers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

#include "records/record_framer.h"

class OutputCursor {
public:
    explicit OutputCursor(OutputSink& sink) : sink_(sink) {}
    OutputCursor(const OutputCursor&) = delete;
    OutputCursor& operator=(const OutputCursor&) = delete;

    void Copy(const unsigned char* data, std::size_t size) {
        Put(size, [&](unsigned char* to, std::size_t done, std::size_t count) {
            std::memcpy(to, data + done, count);
        });
    }

    void Fill(unsigned char byte, std::size_t size) {
        Put(size, [&](unsigned char* to, std::size_t, std::size_t count) { std::memset(to, byte, count); });
    }

    // The rest of the current buffer, empty when there is none: the caller
    // may store bytes there (as Copy and Fill would), then moves on past
    // those it keeps with Advance.
    std::span<unsigned char> Space() const { return {at_, static_cast<std::size_t>(end_ - at_)}; }
    void Advance(std::size_t size) { at_ += size; }

    // Gives back the buffer being filled, if there is one.
    void Close() {
        if (buffer_ == nullptr) return;
        HandOn(static_cast<std::size_t>(at_ - buffer_));
        buffer_ = at_ = end_ = nullptr;
    }

private:
    // Stores `size` bytes in pieces that fit the buffers: store(to, done,
    // count) puts bytes [done, done + count) of them at `to`. A buffer is
    // taken only when there is a byte to put in it.
    template <typename Store>
    void Put(std::size_t size, Store store) {
        for (std::size_t done = 0; done < size;) {
            if (at_ == end_) Next();
            const std::size_t count = std::min(size - done, static_cast<std::size_t>(end_ - at_));
            store(at_, done, count);
            at_ += count;
            done += count;
        }
    }

    void Next() {
        if (buffer_ != nullptr) HandOn(static_cast<std::size_t>(end_ - buffer_));
        const std::span<unsigned char> next = sink_.Take();
        buffer_ = at_ = next.data();
        end_ = next.data() + next.size();
    }

    void HandOn(std::size_t size) { sink_.Give(size); }

    OutputSink& sink_;
    unsigned char* buffer_ = nullptr;
    unsigned char* at_ = nullptr;
    unsigned char* end_ = nullptr;
};
