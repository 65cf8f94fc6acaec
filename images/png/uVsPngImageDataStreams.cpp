/*
 * Presents a run of image-data chunks as one zlib stream, and cuts a deflated stream into such
 * chunks. On reading, inflate is supplied block by block; when a chunk is used up its CRC is
 * checked and the next header read before more input is given. On writing, deflate fills a buffer
 * that either grows or goes out as a framed chunk. The loops are steered by the z_stream's counts,
 * which the block and buffer steps refill.
 */
#include "images/png/uVsPngImageDataStreams.h"

#include "images/uVsImageLimits.h"

namespace {

[[noreturn]] void DecompressError(int result) {
    RaiseError<EVsPngDecompressError>(std::wstring(EPngDecompressErrorText) + PngZlibDescription(result));
}

}  // namespace

// ---- reading

TVsPngImageDataReader::TVsPngImageDataReader(rtl::TStream& Stream, uint32_t Size)
    : stream_(Stream), memory_(dynamic_cast<rtl::TCustomMemoryStream*>(&Stream)) {
    if (inflateInit(&zs_) != Z_OK) DecompressError(Z_MEM_ERROR);
    pos_ = Stream.Position();
    endPos_ = pos_ + Size;
    // A chunk's CRC covers its type as well as its data, so the running value starts with the
    // type's four bytes.
    crc_ = PngUpdateCrc(0, "IDAT", 4);
}

uint32_t TVsPngImageDataReader::Read(uint8_t* Out, uint32_t N) {
    if (ended_) return 0;
    zs_.next_out = Out;
    zs_.avail_out = N;
    while (zs_.avail_out > 0) {
        if (zs_.avail_in == 0) {
            // A zero-length image-data chunk is legal: move on to the next one.
            while (pos_ == endPos_) NextChunk();
            // A stream that stops inside a chunk only makes this read short; the error comes from
            // Finish, when the CRC cannot be read.
            const uint8_t* block = NextBlock();
            if (!block) {
                ended_ = true;
                break;
            }
            zs_.next_in = const_cast<Bytef*>(block);
        }
        const int r = inflate(&zs_, Z_NO_FLUSH);
        if (r == Z_STREAM_END) {
            ended_ = true;
            break;
        }
        // A positive result (a preset dictionary) can never make progress.
        if (r != Z_OK) DecompressError(r);
    }
    return N - zs_.avail_out;
}

void TVsPngImageDataReader::Finish() {
    // NextBlock does the work by advancing pos_ and the CRC. Bytes inflate left unused in its last
    // block were counted when that block was fetched.
    while (pos_ < endPos_ && NextBlock()) {
    }
    CheckCrc();
}

const uint8_t* TVsPngImageDataReader::NextBlock() {
    // A chunk of 100000 bytes comes as blocks of 65535 and 34465.
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(endPos_ - pos_, 65535));
    const uint8_t* block = nullptr;
    int32_t got = 0;
    if (memory_) {
        got = static_cast<int32_t>(std::clamp<int64_t>(memory_->Size() - pos_, 0, want));
        block = static_cast<const uint8_t*>(memory_->Memory()) + pos_;
        // Keeps the stream's own position level with pos_, because the CRC and the next chunk
        // header are read through the stream.
        memory_->Seek(got, rtl::TSeekOrigin::soCurrent);
    } else {
        // The old contents can be dropped: inflate has used up the previous block, or Finish needs
        // no more of it.
        if (inputSize_ < size_t(want)) {
            input_.reset(new uint8_t[size_t(want)]);
            inputSize_ = size_t(want);
        }
        block = input_.get();
        got = stream_.Read(input_.get(), want);
    }
    if (got <= 0) return nullptr;
    pos_ += got;
    crc_ = PngUpdateCrc(crc_, block, static_cast<size_t>(got));
    zs_.avail_in = static_cast<uInt>(got);
    return block;
}

void TVsPngImageDataReader::CheckCrc() {
    uint8_t b[4];
    if (stream_.Read(b, 4) != 4 || ReadBE32(b) != crc_) RaiseError<EVsPngCRCError>(EPngCRCErrorText);
    pos_ += 4;
}

void TVsPngImageDataReader::NextChunk() {
    CheckCrc();
    uint8_t b[8];
    if (stream_.Read(b, 8) != 8) RaiseError<EVsPngUnexpectedEnd>(EPngUnexpectedEndText);
    pos_ += 8;
    if (std::memcmp(b + 4, "IDAT", 4) != 0) RaiseError<EVsPngImagePartsMissing>(EPngImagePartsMissingText);
    const uint32_t length = ReadBE32(b);
    // The extra 4 bytes are the chunk's own CRC, so a length of 100 needs 104 bytes left. The sum
    // is made in 64 bits to avoid wrapping.
    if (length > 0x7FFFFFFFu || int64_t(length) + 4 > stream_.Remaining())
        RaiseError<EVsPngUnexpectedEnd>(EPngUnexpectedEndText);
    crc_ = PngUpdateCrc(0, b + 4, 4);
    endPos_ = pos_ + length;
}

TVsPngRowBatches::TVsPngRowBatches(uint32_t MaxRowBytes, uint32_t MaxRows) {
    const size_t stride = size_t(MaxRowBytes) + 1;
    // One slot more than the rows of a batch, for the prior row. With a stride of 301, ten rows
    // take 11 x 301 = 3311 bytes; a stride above 64 KiB still gets one row and its prior.
    size_ = stride * (std::clamp<size_t>(kBatchBytes / stride, 1, std::max<uint32_t>(MaxRows, 1)) + 1);
    buffer_.reset(new uint8_t[size_]);
}

// ---- writing

TVsPngImageDataWriter::TVsPngImageDataWriter(rtl::TStream& Stream, int Level, int32_t MaxIdatSize)
    : stream_(Stream), chunkSize_(static_cast<size_t>(std::max(MaxIdatSize, 1))) {
    if (deflateInit(&zs_, Level) != Z_OK) {
        // An out-of-range level must not stop a save: fall back to zlib's default.
        if (deflateInit(&zs_, Z_DEFAULT_COMPRESSION) != Z_OK) RaisePngOutOfResources();
    }
    output_.resize(std::min<size_t>(chunkSize_, 1u << 16));
    zs_.next_out = output_.data();
    zs_.avail_out = static_cast<uInt>(output_.size());
}

void TVsPngImageDataWriter::Feed(const uint8_t* Data, uint32_t N) {
    zs_.next_in = const_cast<Bytef*>(Data);
    zs_.avail_in = N;
    // All input is consumed before returning, so the caller may reuse its row buffer at once.
    while (zs_.avail_in > 0) {
        deflate(&zs_, Z_NO_FLUSH);
        if (zs_.avail_out == 0) Room();
    }
}

void TVsPngImageDataWriter::Finish() {
    zs_.next_in = nullptr;
    zs_.avail_in = 0;
    for (;;) {
        const int r = deflate(&zs_, Z_FINISH);
        if (zs_.avail_out == 0) Room();
        if (r == Z_STREAM_END) break;
        if (r != Z_OK && r != Z_BUF_ERROR) RaisePngOutOfResources();
    }
    // An untouched buffer means Room has just sent a full chunk, so no empty one follows it.
    if (zs_.avail_out < output_.size()) Flush();
}

void TVsPngImageDataWriter::Room() {
    const size_t used = output_.size();
    if (used == chunkSize_) return Flush();
    // With a chunk size of 200000 the buffer goes from 65536 to 131072 to 200000, and is flushed
    // when that is full.
    const size_t size = std::min(chunkSize_, 2 * used);
    if (!TVsSize(size).Fits(VsImageLimits.PictureBytes)) RaisePngOutOfResources();
    output_.resize(size);
    // Set again after the resize, which may have moved the buffer; the bytes already deflated stay
    // in front.
    zs_.next_out = output_.data() + used;
    zs_.avail_out = static_cast<uInt>(size - used);
}

void TVsPngImageDataWriter::Flush() {
    const uint32_t n = static_cast<uint32_t>(output_.size() - zs_.avail_out);
    uint8_t b[4];
    WriteBE32(b, n);
    stream_.WriteBuffer(b, 4);
    stream_.WriteBuffer("IDAT", 4);
    stream_.WriteBuffer(output_.data(), static_cast<int32_t>(n));
    const uint32_t crc = PngUpdateCrc(PngUpdateCrc(0, "IDAT", 4), output_.data(), n);
    WriteBE32(b, crc);
    stream_.WriteBuffer(b, 4);
    zs_.next_out = output_.data();
    zs_.avail_out = static_cast<uInt>(output_.size());
}
