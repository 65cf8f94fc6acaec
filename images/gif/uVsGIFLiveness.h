#pragma once
// What outlives a picture for those who must tell whether it still exists and what changed in it: its
// composition, which continues from the last frame it composed only over the same contents.
#include <cstdint>
#include <memory>

struct TVsGIFLiveness {
    bool Alive = true;
    // Counts every change of what the frames show: indices, bounds, colours, transparency, disposal,
    // the frames and their order.
    uint32_t Edits = 0;
};
using TVsGIFLife = std::shared_ptr<TVsGIFLiveness>;
