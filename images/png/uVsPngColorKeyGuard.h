#pragma once
// Keeps a colour key exact while rows are decoded. The platform bitmap a picture is assigned to and
// Pixels tell a keyed pixel by its stored colour being the key's, but the gamma correction (and,
// for 16-bit samples, the dropped low byte) can store an opaque sample as the key's colour. Such
// a pixel is moved to the nearest stored value that shows another colour, towards its own sample;
// only samples equal to the key in the file keep the key's colour.
#include <cstdint>
#include <optional>

#include "images/png/uVsPngPixelAccess.h"

class TVsPngColorKeyGuard {
public:
    // For the header's grey or RGB layout and the transparency chunk Key (none: nothing to guard),
    // with the picture's gamma table.
    TVsPngColorKeyGuard(const TChunkIHDR& Header, const TChunktRNS* Key, const uint8_t* Gamma);

    // Whether any stored pixel could show the key's colour without being keyed.
    bool Active() const noexcept { return active_; }
    // Src holds a decoded row's Count samples in file order; they went to columns
    // ColStart + k x ColInc of the stored row Dst (and its extra plane row Extra).
    void Row(const uint8_t* Src, uint8_t* Dst, const uint8_t* Extra, uint32_t ColStart, uint32_t ColInc,
             uint32_t Count) const;

private:
    uint16_t Sample(const uint8_t* src, uint32_t k, int c) const;
    void Rgb(const uint8_t* src, uint8_t* p, uint32_t k) const;
    void Grey(uint8_t* row, const uint8_t* extra, uint32_t x) const;

    uint8_t colorType_, depth_;
    uint16_t bitCount_;
    bool active_ = false;
    std::optional<TVsPngColorKey> key_;  // set for a grey or RGB key
    uint16_t sample_[3]{};  // the RGB key's samples, red, green, blue
    uint8_t shown_[3]{};    // the key's stored colour: blue, green, red, or the grey's table value
    uint8_t table_[256]{};  // the red of each grey table entry
};
