#include "files/output_file.h"

#include <utility>

#include "files/file_io.h"
#include "files/interrupt.h"
#include "common/quoted.h"

std::string OutputFile::name() const {
    return route_ == Route::Given && standard_output_ ? "standard output" : Quoted(path_);
}

bool OutputFile::Keep(std::string& error) {
    if (finished_) return true;
    switch (route_) {
        case Route::Given: finished_ = true; return true;
        case Route::Direct: {
            finished_ = true;
            std::string reason;
            if (CloseFile(std::exchange(fd_, -1), reason)) return true;
            error = "cannot write " + Quoted(path_) + ": " + reason;
            return false;
        }
        case Route::Replace:
            if (MoveIntoPlace(error)) {
                finished_ = true;
                return true;
            }
            Discard();
            return false;
    }
    return false;
}

void OutputFile::Discard() {
    if (finished_) return;
    finished_ = true;
    if (route_ == Route::Given) return;
    std::string reason;
    if (fd_ >= 0) CloseFile(std::exchange(fd_, -1), reason);
    if (route_ == Route::Replace && !temporary_.empty()) {
        const auto held = HoldInterrupts();
        RemoveTemporary();
        RemoveOnInterrupt("");
        temporary_.clear();
    }
}
