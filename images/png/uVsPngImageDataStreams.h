#pragma once
// The image data as zlib streams: reading consecutive image-data chunks as one stream, inflating
// it in batches of rows, and deflating rows into image-data chunks of a chosen size.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "images/png/uVsPngChunks.h"
#include "images/png/uVsPngFilters.h"

// The image data of consecutive image-data chunks as one zlib stream, read in blocks of at most
// 65535 bytes of a chunk, each added to the chunk's running CRC. A memory stream's blocks are read
// where they lie instead of being copied.
class TVsPngImageDataReader {
public:
    // At the first chunk's data, Size bytes long.
    TVsPngImageDataReader(rtl::TStream& Stream, uint32_t Size);
    ~TVsPngImageDataReader() { inflateEnd(&zs_); }
    TVsPngImageDataReader(const TVsPngImageDataReader&) = delete;
    TVsPngImageDataReader& operator=(const TVsPngImageDataReader&) = delete;

    // Fills up to N bytes and gives how many; fewer only when the input or the zlib stream ended.
    uint32_t Read(uint8_t* Out, uint32_t N);
    // Takes the rest of the current chunk into its CRC (bytes after the image are not an error)
    // and checks the CRC.
    void Finish();

private:
    // The next block of the current chunk, taken into its CRC; nullptr when the stream has no more.
    const uint8_t* NextBlock();
    void CheckCrc();
    void NextChunk();

    rtl::TStream& stream_;
    rtl::TCustomMemoryStream* memory_;
    z_stream zs_{};
    // An input buffer no larger than the blocks need, left unfilled until they are read into it.
    std::unique_ptr<uint8_t[]> input_;
    size_t inputSize_ = 0;
    int64_t pos_ = 0, endPos_ = 0;
    uint32_t crc_ = 0;
    bool ended_ = false;
};

// Filtered rows are inflated many at a time into one buffer of about 64 KiB, which keeps zlib on
// its fast path and its window copies few, and each is unfiltered in place against the row before
// it. Slot 0 holds the prior row of a batch's first row.
class TVsPngRowBatches {
public:
    static constexpr uint32_t kBatchBytes = 1u << 16;

    // Room for up to MaxRows rows of up to MaxRowBytes (after the filter byte): a small image
    // takes no more than it needs.
    TVsPngRowBatches(uint32_t MaxRowBytes, uint32_t MaxRows);

    // Reads, unfilters and converts Count rows of N bytes (Convert(row, k) for the k-th, its
    // filter byte left out), the first against a prior row of zeros; false when the data ended first.
    template <class F>
    bool Decode(TVsPngImageDataReader& Reader, uint32_t N, uint32_t Bpp, uint32_t Count, F Convert) {
        const size_t stride = size_t(N) + 1;
        const uint32_t perBatch = static_cast<uint32_t>(size_ / stride - 1);
        std::memset(buffer_.get(), 0, stride);
        uint8_t* first = buffer_.get() + stride;
        for (uint32_t k = 0; k < Count;) {
            const uint32_t want = std::min(perBatch, Count - k);
            const uint32_t complete = static_cast<uint32_t>(Reader.Read(first, uint32_t(want * stride)) / stride);
            for (uint32_t j = 0; j < complete; ++j, ++k) {
                uint8_t* row = first + j * stride;
                PngUnfilterRow(row[0], row + 1, row + 1 - stride, N, Bpp);
                Convert(row + 1, k);
            }
            if (complete < want) return false;
            std::memcpy(buffer_.get(), first + (want - 1) * stride, stride);
        }
        return true;
    }

private:
    std::unique_ptr<uint8_t[]> buffer_;  // filled by inflate before it is read, but for slot 0
    size_t size_ = 0;
};

// Deflates into image-data chunks of MaxIdatSize bytes, the last one shorter. The buffer starts at
// 64 KiB and grows towards a whole chunk only as the output does, so a large chunk size costs
// no memory that a small picture's data does not fill.
class TVsPngImageDataWriter {
public:
    TVsPngImageDataWriter(rtl::TStream& Stream, int Level, int32_t MaxIdatSize);
    ~TVsPngImageDataWriter() { deflateEnd(&zs_); }
    TVsPngImageDataWriter(const TVsPngImageDataWriter&) = delete;
    TVsPngImageDataWriter& operator=(const TVsPngImageDataWriter&) = delete;

    void Feed(const uint8_t* Data, uint32_t N);
    // Ends the stream and writes what is left as the last chunk.
    void Finish();

private:
    // The buffer is full: it grows towards a whole chunk, or goes out as one.
    void Room();
    void Flush();

    rtl::TStream& stream_;
    size_t chunkSize_;
    z_stream zs_{};
    std::vector<uint8_t> output_;
};
