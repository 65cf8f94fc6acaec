#pragma once
// Test tooling for GIF: a reference LZW encoder written apart from the library's, a builder of
// small GIF streams, the giflib reference of the corpus, and loading with the warnings collected.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "images/gif/uVsGIFImage.h"

namespace giftest {

using Bytes = std::vector<uint8_t>;

// A read-only stream over a copy of the bytes.
class BytesStream : public rtl::TCustomMemoryStream {
public:
    explicit BytesStream(Bytes bytes) : bytes_(std::move(bytes)) { SetPointer(bytes_.data(), int64_t(bytes_.size())); }

private:
    Bytes bytes_;
};

// The rows of a frame in stored order (the four interlace passes when interlaced).
std::vector<int> RowOrder(int height, bool interlaced);
// Image data as the library's policy writes it: code size max(2, bits), a clear code first, the
// width growing when the next free code passes the width's largest code (up to 12 bits), a clear
// code instead of entering code 4095, the end code, the last byte zero-padded, sub-blocks of 255
// and one terminator. Written with a map as its string table.
// Without endCode the data stops after the last pixel's code (its last byte zero-padded).
Bytes ReferenceLzw(const Bytes& indices, int width, int height, bool interlaced, int bitsPerPixel,
                   bool endCode = true);
// Image data of the given codes, each of its own width: the code-size byte, sub-blocks, terminator.
struct Code {
    int value, width;
};
Bytes PackCodes(int codeSize, const std::vector<Code>& codes);

struct Rgb {
    uint8_t r, g, b;
};
// A GIF stream put together block by block.
class GifBuilder {
public:
    GifBuilder& Header(uint16_t width, uint16_t height, const std::vector<Rgb>& global = {}, uint8_t background = 0,
                       uint8_t aspect = 0, const char* signature = "GIF89a");
    GifBuilder& Gce(uint8_t packed, uint16_t delay, uint8_t transparentIndex);
    // An image: descriptor (the table bits set from local, the rest of packed as given), table, data.
    GifBuilder& Image(uint16_t left, uint16_t top, uint16_t width, uint16_t height, const Bytes& data,
                      const std::vector<Rgb>& local = {}, uint8_t packed = 0);
    GifBuilder& Raw(const Bytes& bytes);
    GifBuilder& Trailer() { return Raw({0x3B}); }
    operator const Bytes&() const { return bytes_; }

private:
    Bytes bytes_;
};
// Bytes as sub-blocks of at most 255 and a terminator.
Bytes SubBlocks(const Bytes& data);
std::vector<Rgb> Greys(int count);

// What giflib read from one corpus file.
struct RefImage {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlace = false;
    int localCount = 0;
    bool hasGce = false;
    int delay = 0, disposal = 0, transparent = -1;
    Bytes pixels;  // empty when only the hash is known
    uint64_t hash = 0;
};
struct RefFile {
    bool ok = false;
    int screenWidth = 0, screenHeight = 0, globalCount = 0;
    std::vector<RefImage> images;
};
const std::map<std::string, RefFile>& Reference();
uint64_t Fnv1a64(const uint8_t* data, size_t size);

// The screen after each frame of one corpus file, composed from what giflib read.
struct RefComposite {
    int screenWidth = 0, screenHeight = 0, frames = 0;
    std::string status;  // "" when composed, else "nocolours" or "toolarge"
    int loops = -1;      // -1 without a looping block
    std::vector<uint64_t> hashes;  // FNV-1a of each screen's 32-bit pixels
};
const std::map<std::string, RefComposite>& CompositeReference();
// The composed files whose frames the picture holds as giflib does (in the order of the reference).
std::vector<std::string> ComposedCorpusFiles();

// One warning as the picture received it.
struct Warned {
    const void* sender;
    TVsGIFSeverity severity;
    std::wstring message;
};
// A picture that keeps every warning it is given.
class WarnedImage : public TVsGIFImage {
public:
    WarnedImage();
    std::vector<Warned> warnings;
    // The messages in order, joined by " | ".
    std::string Messages() const;

private:
    void Collect(const void* Sender, TVsGIFSeverity Severity, const std::wstring& Message);
};

// "ClassName: message" of the library's exception that f raises; none when it raises nothing.
std::optional<std::string> ErrorOf(const std::function<void()>& f);
// The result of loading bytes: the picture (with its warnings) and the error that ended the load, if any.
struct Loaded {
    std::unique_ptr<WarnedImage> image = std::make_unique<WarnedImage>();
    std::optional<std::string> error;  // "ClassName: message"
};
Loaded LoadGif(const Bytes& file);
// A frame of the given size in a picture that collects warnings, its indices decoded from data.
struct Decoded {
    std::unique_ptr<WarnedImage> image = std::make_unique<WarnedImage>();
    Bytes indices;
    std::optional<std::string> error;
};
Decoded DecodeFrame(const Bytes& data, int width, int height, bool interlaced = false);
// What the library's encoder writes for the indices.
Bytes LibraryLzw(const Bytes& indices, int width, int height, bool interlaced, int bitsPerPixel, int maxColor = 256);
Bytes SaveGif(TVsGIFImage& image);
// The frames that hold indices, in order.
std::vector<TVsGIFFrame*> PixelFrames(TVsGIFImage& image);
Bytes FrameIndices(const TVsGIFFrame& frame);

std::vector<std::wstring> CorpusFiles();
Bytes CorpusFile(const std::wstring& name);

}  // namespace giftest
