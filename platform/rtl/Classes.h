#pragma once
// Streams of the run-time library: the abstract stream, memory, handle and file streams.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    // Reads at most count bytes; gives the number read (0 at the end).
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    // Writes at most count bytes; gives the number written.
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
    virtual int64_t Size();
    virtual void SetSize(int64_t newSize);
    // Bytes left between the position and the end.
    int64_t Remaining() { return Size() - Position(); }

    // Exactly count bytes, or EReadError / EWriteError.
    void ReadBuffer(void* buffer, int32_t count);
    void WriteBuffer(const void* buffer, int32_t count);
    // Copies count bytes from source (all of it from its start when count is 0).
    int64_t CopyFrom(TStream& source, int64_t count);
};

// A stream over memory it does not own (read-only views such as resources).
class TCustomMemoryStream : public TStream {
public:
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return size_; }
    const void* Memory() const { return data_; }
    void SaveToStream(TStream& stream);
    void SaveToFile(const std::wstring& fileName);

protected:
    void SetPointer(const void* data, int64_t size) {
        data_ = static_cast<const uint8_t*>(data);
        size_ = size;
    }
    const uint8_t* data_ = nullptr;
    int64_t size_ = 0;
    int64_t pos_ = 0;
};

// A growing stream in memory.
class TMemoryStream : public TCustomMemoryStream {
public:
    int32_t Write(const void* buffer, int32_t count) override;
    void SetSize(int64_t newSize) override;
    void Clear();
    void* Memory() { return bytes_.data(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::wstring& fileName);

private:
    void Sync() { SetPointer(bytes_.data(), static_cast<int64_t>(bytes_.size())); }
    std::vector<uint8_t> bytes_;
};

// A stream over a Windows file handle it does not own.
class THandleStream : public TStream {
public:
    explicit THandleStream(HANDLE handle) : handle_(handle) {}
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    HANDLE Handle() const { return handle_; }

protected:
    HANDLE handle_;
};

// File open modes: one access mode, optionally or-ed with one share mode; fmCreate makes the file anew.
enum : uint32_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

class TFileStream : public THandleStream {
public:
    TFileStream(const std::wstring& fileName, uint32_t mode);
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    const std::wstring& FileName() const { return fileName_; }

protected:
    // For streams that open their file in a way of their own.
    TFileStream(UniqueFile file, std::wstring fileName);

private:
    UniqueFile file_;
    std::wstring fileName_;
};

}
