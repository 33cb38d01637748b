// A growable buffer of bytes that writers fill through a pointer: room is
// asked for first, then what was written is committed, so that nothing is
// zeroed or checked byte by byte on the way.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

namespace copybook {

class ByteBuffer {
public:
    // Room for `more` bytes past the end; returns where they go. Earlier
    // pointers into the buffer may no longer hold.
    unsigned char* Reserve(std::size_t more) {
        if (capacity_ - size_ < more) Grow(more);
        return data_.get() + size_;
    }
    // Takes `count` bytes written at what Reserve returned.
    void Commit(std::size_t count) { size_ += count; }
    void Append(const void* bytes, std::size_t count) {
        std::memcpy(Reserve(count), bytes, count);
        size_ += count;
    }
    void Truncate(std::size_t size) { size_ = size < size_ ? size : size_; }
    void clear() { size_ = 0; }
    // Gives back the storage.
    void Release() {
        data_.reset();
        size_ = capacity_ = 0;
    }
    const unsigned char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    void Grow(std::size_t more) {
        std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
        while (capacity - size_ < more) capacity *= 2;
        std::unique_ptr<unsigned char[]> data(new unsigned char[capacity]);
        if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }

    std::unique_ptr<unsigned char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace copybook
