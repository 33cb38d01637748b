/*
 * Derives a lane count from the hardware thread count.
 */
#include "streaming/batch_lanes.h"

#include <algorithm>
#include <thread>

std::size_t LaneCount() {
    const std::size_t threads = std::thread::hardware_concurrency();
    // Testing first avoids unsigned wraparound: 0 (unknown) gives 1, 8 gives 5.
    return std::clamp<std::size_t>(threads > 3 ? threads - 3 : 1, 1, 6);
}
