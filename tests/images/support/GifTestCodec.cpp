/*
 * Makes GIF data for the tests by means independent of the library, and runs the library on such
 * data. ReferenceLzw and PackCodes produce image data that GifBuilder places in a file, while
 * LoadGif, DecodeFrame, LibraryLzw and SaveGif take bytes or pictures through the code under test.
 * The reference text files are parsed once into maps of expected frames and hashes, which tests
 * compare with what the library gives. Load errors are returned as text beside the result, so a
 * test can look at both.
 */
#include "tests/images/support/GifTestCodec.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "images/gif/uVsGIFCodec.h"
#include "platform/rtl/Classes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace giftest {

// The interlaced order has four passes: for height 10 they are rows 0 8, then 4, then 2 6, then 1
// 3 5 7 9. A pass that starts below the last row adds nothing.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    for (int y = 0; y < height; y += 8) rows.push_back(y);
    for (int y = 4; y < height; y += 8) rows.push_back(y);
    for (int y = 2; y < height; y += 4) rows.push_back(y);
    for (int y = 1; y < height; y += 2) rows.push_back(y);
    return rows;
}

// Splits data into length-prefixed blocks closed by a zero length: 300 bytes become 255 and 45
// with their length bytes and the terminator, 303 in all. Empty data gives the terminator alone.
Bytes SubBlocks(const Bytes& data) {
    Bytes out;
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    out.push_back(0);
    return out;
}

Bytes ReferenceLzw(const Bytes& indices, int width, int height, bool interlaced, int bitsPerPixel, bool endCode) {
    // GIF allows no code size below 2, so a two-colour picture also uses 2: clear is 4, end is 5,
    // the first free code is 6, and codes start 3 bits wide.
    const int codeSize = std::max(bitsPerPixel, 2);
    const int clear = 1 << codeSize, end = clear + 1;
    Bytes packed;
    uint32_t acc = 0;
    int accBits = 0, codeWidth = codeSize + 1, next = clear + 2;
    auto emit = [&](int code) {
        // Codes are packed from the low bit up. At most 7 bits wait from before and a code has at
        // most 12, so 32 bits are enough.
        acc |= uint32_t(code) << accBits;
        for (accBits += codeWidth; accBits >= 8; accBits -= 8, acc >>= 8) packed.push_back(uint8_t(acc));
    };
    // After a code: a clear resets the width; otherwise it grows once the next code needs it.
    auto grow = [&] {
        // A decoder adds its entries one code later than the encoder, so this runs after a code is
        // emitted but before the new entry is counted. With code size 2, three codes after the
        // clear are 3 bits wide; at the third, next is 8, above 7, and the fourth code gets 4
        // bits.
        if (next > (1 << codeWidth) - 1 && codeWidth < 12) ++codeWidth;
    };
    std::unordered_map<uint32_t, int> table;
    if (!indices.empty() && width > 0 && height > 0) {
        std::vector<uint8_t> pixels;
        for (int y : RowOrder(height, interlaced))
            pixels.insert(pixels.end(), indices.begin() + long(y) * width, indices.begin() + long(y + 1) * width);
        emit(clear);
        codeWidth = codeSize + 1;
        // The code of the longest string matched so far. It is written when the next pixel does
        // not extend it to a string in the table, and that pixel starts the next string.
        int prefix = pixels[0];
        for (size_t i = 1; i < pixels.size(); ++i) {
            // The key joins a prefix code and the pixel after it: code 6 followed by index 3 is 6
            // * 256 + 3 = 1539. Indices fit in 8 bits, so two pairs cannot share a key.
            const uint32_t key = (uint32_t(prefix) << 8) | pixels[i];
            if (const auto it = table.find(key); it != table.end()) {
                prefix = it->second;
                continue;
            }
            emit(prefix);
            grow();
            prefix = pixels[i];
            // The last entry made is 4094. The next string written after that is followed by a
            // clear, still at the full width, and no entry is made for it, so encoder and decoder
            // both start again from an empty table.
            if (next > 4094) {
                emit(clear);
                codeWidth = codeSize + 1;
                table.clear();
                next = clear + 2;
            } else {
                table[key] = next++;
            }
        }
        // The loop leaves the last string unwritten. The width is then updated once more, because
        // the end code must have the width a decoder expects by then.
        emit(prefix);
        grow();
    }
    if (endCode) emit(end);
    // Leftover bits go out in a last byte whose upper bits are zero.
    if (accBits > 0) packed.push_back(uint8_t(acc));
    Bytes out{uint8_t(codeSize)};
    const Bytes blocks = SubBlocks(packed);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

// Lets a test spell out a code stream by value and width, without any check of its sense. A value
// must fit its width, or its upper bits run into the following code.
Bytes PackCodes(int codeSize, const std::vector<Code>& codes) {
    Bytes packed;
    uint32_t acc = 0;
    int bits = 0;
    for (const Code& c : codes) {
        acc |= uint32_t(c.value) << bits;
        for (bits += c.width; bits >= 8; bits -= 8, acc >>= 8) packed.push_back(uint8_t(acc));
    }
    if (bits > 0) packed.push_back(uint8_t(acc));
    Bytes out{uint8_t(codeSize)};
    const Bytes blocks = SubBlocks(packed);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

namespace {
void PutLE16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// The table-size bits for a table that holds count entries, and the padded size.
int TableBits(size_t count) {
    // The field n stands for 2 << n entries: 5 colours give n = 2, a table of 8, and PutTable
    // fills the other three with black. Up to 256 colours n stays within its three bits.
    int n = 0;
    while ((size_t(2) << n) < count) ++n;
    return n;
}
void PutTable(Bytes& b, const std::vector<Rgb>& colours) {
    const size_t size = size_t(2) << TableBits(colours.size());
    for (size_t i = 0; i < size; ++i) {
        const Rgb c = i < colours.size() ? colours[i] : Rgb{0, 0, 0};
        b.insert(b.end(), {c.r, c.g, c.b});
    }
}
}  // namespace

GifBuilder& GifBuilder::Header(uint16_t width, uint16_t height, const std::vector<Rgb>& global, uint8_t background,
                               uint8_t aspect, const char* signature) {
    bytes_.insert(bytes_.end(), signature, signature + std::strlen(signature));
    PutLE16(bytes_, width);
    PutLE16(bytes_, height);
    // Without global colours the flag byte is 0 and no table follows; 5 colours give 0x82, the
    // table flag and size bits 2.
    bytes_.push_back(global.empty() ? 0 : uint8_t(0x80 | TableBits(global.size())));
    bytes_.push_back(background);
    bytes_.push_back(aspect);
    if (!global.empty()) PutTable(bytes_, global);
    return *this;
}

GifBuilder& GifBuilder::Gce(uint8_t packed, uint16_t delay, uint8_t transparentIndex) {
    bytes_.insert(bytes_.end(), {0x21, 0xF9, 4, packed});
    PutLE16(bytes_, delay);
    bytes_.insert(bytes_.end(), {transparentIndex, 0});
    return *this;
}

GifBuilder& GifBuilder::Image(uint16_t left, uint16_t top, uint16_t width, uint16_t height, const Bytes& data,
                              const std::vector<Rgb>& local, uint8_t packed) {
    bytes_.push_back(0x2C);
    PutLE16(bytes_, left);
    PutLE16(bytes_, top);
    PutLE16(bytes_, width);
    PutLE16(bytes_, height);
    // The caller's flags are kept beside the table bits: packed 0x40 (interlaced) with 3 local
    // colours gives 0x40 | 0x80 | 1 = 0xC1. The data that follows must begin with the code size
    // byte, as ReferenceLzw and PackCodes return it.
    bytes_.push_back(local.empty() ? packed : uint8_t(packed | 0x80 | TableBits(local.size())));
    if (!local.empty()) PutTable(bytes_, local);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
}

GifBuilder& GifBuilder::Raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<Rgb> Greys(int count) {
    std::vector<Rgb> colours;
    for (int i = 0; i < count; ++i) {
        // Spreads the greys from 0 to 255, so Greys(4) gives 0, 85, 170, 255. A single colour is
        // black, which avoids dividing by zero.
        const uint8_t v = uint8_t(count > 1 ? i * 255 / (count - 1) : 0);
        colours.push_back({v, v, v});
    }
    return colours;
}

uint64_t Fnv1a64(const uint8_t* data, size_t size) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

namespace {

// Every line of a file of tests/images/data but the comments: its first word, and the rest.
template <class F>
void EachDataLine(const std::string& name, F&& f) {
    const auto text = testsupport::ReadFileBytes(testsupport::SourceDir() + L"\\tests\\images\\data\\" + rtl::Utf8ToWide(name));
    // Throwing here keeps an unreadable file from passing as an empty reference.
    if (!text) throw std::runtime_error(name + " cannot be read");
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        f(kind, words);
    }
}

std::map<std::string, RefFile> ParseReference() {
    std::map<std::string, RefFile> files;
    // Lines after a file line belong to that file, so a file line has to come first, and an image
    // line before its pixels or hash. The pointer stays good as the map grows, because std::map
    // does not move its elements.
    RefFile* current = nullptr;
    EachDataLine("gif_reference.txt", [&](const std::string& kind, std::istringstream& words) {
        if (kind == "file") {
            std::string name, status;
            words >> name >> status;
            current = &files[name];
            current->ok = status == "ok";
        } else if (kind == "screen") {
            std::string g;
            words >> current->screenWidth >> current->screenHeight >> g >> current->globalCount;
        } else if (kind == "image") {
            RefImage im;
            std::string w1, w2, gce;
            int interlace = 0;
            // The strings w1, w2 and gce take up label words that are not used; the reads must
            // follow the order of the words in the line.
            words >> im.left >> im.top >> im.width >> im.height >> w1 >> interlace >> w2 >> im.localCount >> gce;
            im.interlace = interlace != 0;
            std::string first;
            // After the label comes either none or a delay, and a delay is followed by the
            // disposal and the transparent index.
            if (words >> first && first != "none") {
                im.hasGce = true;
                im.delay = std::stoi(first);
                words >> im.disposal >> im.transparent;
            }
            current->images.push_back(im);
        } else if (kind == "pixels") {
            std::string hex;
            words >> hex;
            Bytes& p = current->images.back().pixels;
            // Two hex digits make one index: 0a1f gives 10 and 31.
            for (size_t i = 0; i + 1 < hex.size(); i += 2) p.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
            // Small images list their pixels and others carry a hash alone; hashing the pixels
            // here lets a test compare hashes in both cases.
            current->images.back().hash = Fnv1a64(p.data(), p.size());
        } else if (kind == "fnv1a64") {
            std::string hex;
            words >> hex;
            current->images.back().hash = std::stoull(hex, nullptr, 16);
        }
    });
    return files;
}
std::map<std::string, RefComposite> ParseCompositeReference() {
    std::map<std::string, RefComposite> files;
    RefComposite* current = nullptr;
    EachDataLine("gif_composite_reference.txt", [&](const std::string& kind, std::istringstream& words) {
        std::string word;
        if (kind == "file") {
            std::string name, screen, frames;
            words >> name >> screen;
            current = &files[name];
            // Status stays empty when nothing follows the frame count, and ComposedCorpusFiles
            // picks files by that.
            words >> current->screenWidth >> current->screenHeight >> frames >> current->frames >> current->status;
        } else if (kind == "loops") {
            words >> word;
            current->loops = word == "none" ? -1 : std::stoi(word);
        } else if (kind == "frame") {
            std::string index, hash;
            words >> index >> word >> hash;
            // The frame number is read but not used, so the hashes stand in the order of their
            // lines.
            current->hashes.push_back(std::stoull(hash, nullptr, 16));
        }
    });
    return files;
}

}  // namespace

const std::map<std::string, RefComposite>& CompositeReference() {
    // Parsed at the first call and kept for the whole run, so references to it stay valid.
    static const std::map<std::string, RefComposite> files = ParseCompositeReference();
    return files;
}

std::vector<std::string> ComposedCorpusFiles() {
    // Held otherwise than giflib holds them (their reading is tested in GifCorpusTest): composing
    // them would compare different frames.
    static const char* const differentFrames[] = {
        "app_size7.gif",            // the load ends with an error
        "left_width_overflow.gif",  // the load ends with an error
        "ext_only_frames.gif",      // extensions without an image are frames of their own here
        "truncated_in_frame2.gif",  // the cut frame is kept here; giflib's copy ends before it
    };
    std::vector<std::string> names;
    for (const auto& [name, ref] : CompositeReference())
        if (ref.status.empty() && std::find(std::begin(differentFrames), std::end(differentFrames), name) ==
                                      std::end(differentFrames))
            names.push_back(name);
    return names;
}

const std::map<std::string, RefFile>& Reference() {
    static const std::map<std::string, RefFile> files = ParseReference();
    return files;
}

// The handler is bound to this object's address, so warnings are collected in the object that was
// constructed here.
WarnedImage::WarnedImage() { OnWarning = rtl::MakeMethod<&WarnedImage::Collect>(this); }

void WarnedImage::Collect(const void* Sender, TVsGIFSeverity Severity, const std::wstring& Message) {
    warnings.push_back({Sender, Severity, Message});
}

std::string WarnedImage::Messages() const {
    std::string all;
    for (const Warned& w : warnings) {
        if (!all.empty()) all += " | ";
        all += rtl::WideToUtf8(w.message);
    }
    return all;
}

std::optional<std::string> ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        // Exceptions of other types are not caught and reach the test; no value means that f ended
        // normally.
        return e.ClassName() + ": " + e.what();
    }
    return std::nullopt;
}

Loaded LoadGif(const Bytes& file) {
    Loaded result;
    BytesStream stream(file);
    // The image stays in the result after an error, so a test can inspect what had been loaded by
    // then.
    result.error = ErrorOf([&] { result.image->LoadFromStream(stream); });
    return result;
}

Decoded DecodeFrame(const Bytes& data, int width, int height, bool interlaced) {
    Decoded result;
    auto* frame = new TVsGIFFrame(result.image.get());
    // Bounds and interlacing are set before decoding, because the data itself carries neither. The
    // indices are read even after an error and then show how far the decoder came.
    frame->SetBounds(0, 0, width, height);
    frame->SetInterlaced(interlaced);
    BytesStream stream(data);
    result.error = ErrorOf([&] { DecodeImageData(*frame, stream); });
    result.indices = FrameIndices(*frame);
    return result;
}

// The counterpart of ReferenceLzw: the library's own encoder, with its output taken from a memory
// stream.
Bytes LibraryLzw(const Bytes& indices, int width, int height, bool interlaced, int bitsPerPixel, int maxColor) {
    rtl::TMemoryStream stream;
    TVsGIFLZWEncoder encoder;
    encoder.Compress(stream, bitsPerPixel, width, height, interlaced, indices.data(), maxColor);
    return stream.Bytes();
}

Bytes SaveGif(TVsGIFImage& image) {
    rtl::TMemoryStream stream;
    image.SaveToStream(stream);
    return stream.Bytes();
}

// Leaves out frames without pixels, so positions here can differ from those in Images(). The
// pointers still belong to the picture.
std::vector<TVsGIFFrame*> PixelFrames(TVsGIFImage& image) {
    std::vector<TVsGIFFrame*> frames;
    for (int i = 0; i < image.Images().Count(); ++i)
        if (!image.Images().Frames(i)->Empty()) frames.push_back(image.Images().Frames(i));
    return frames;
}

Bytes FrameIndices(const TVsGIFFrame& frame) {
    return frame.Data() ? Bytes(frame.Data(), frame.Data() + frame.DataSize()) : Bytes();
}

std::vector<std::wstring> CorpusFiles() {
    return testsupport::SortedFileNames(testsupport::TestDataDir() + L"\\gif\\*.gif");
}

Bytes CorpusFile(const std::wstring& name) {
    const auto bytes = testsupport::ReadFileBytes(testsupport::TestDataDir() + L"\\gif\\" + name);
    // A file that cannot be read gives empty bytes instead of an exception, unlike the reference
    // files above.
    return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes();
}

}  // namespace giftest
