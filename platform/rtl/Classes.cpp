#include "platform/rtl/Classes.h"

#include <algorithm>
#include <cstring>

namespace rtl {

int64_t TStream::Size() {
    int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    int64_t end = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return end;
}

void TStream::SetSize(int64_t) { throw EStreamError(L"Stream cannot change its size"); }

void TStream::ReadBuffer(void* buffer, int32_t count) {
    if (count < 0) throw EReadError(L"Stream read error");
    auto* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        int32_t n = Read(p, count);
        if (n <= 0) throw EReadError(L"Stream read error");
        p += n;
        count -= n;
    }
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
    if (count < 0) throw EWriteError(L"Stream write error");
    auto* p = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        int32_t n = Write(p, count);
        if (n <= 0) throw EWriteError(L"Stream write error");
        p += n;
        count -= n;
    }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    int64_t total = count;
    std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(count, 1 << 20)) + 1);
    while (count > 0) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(buf.size())));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        count -= n;
    }
    return total;
}

int32_t TCustomMemoryStream::Read(void* buffer, int32_t count) {
    if (count <= 0 || pos_ >= size_) return 0;
    int64_t n = std::min<int64_t>(count, size_ - pos_);
    std::memcpy(buffer, data_ + pos_, static_cast<size_t>(n));
    pos_ += n;
    return static_cast<int32_t>(n);
}

int32_t TCustomMemoryStream::Write(const void*, int32_t) { return 0; }

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : size_;
    int64_t pos = base + offset;
    if (pos < 0) pos = 0;
    pos_ = pos;
    return pos_;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) {
    if (size_ > 0) stream.WriteBuffer(data_, static_cast<int32_t>(size_));
}

void TCustomMemoryStream::SaveToFile(const std::wstring& fileName) {
    TFileStream f(fileName, fmCreate);
    SaveToStream(f);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    int64_t end = pos_ + count;
    if (end > static_cast<int64_t>(bytes_.size())) {
        if (end > 0x7FFFFFFF) throw EOutOfResources(L"Out of memory while expanding memory stream");
        if (static_cast<size_t>(end) > bytes_.capacity())
            bytes_.reserve(std::max<size_t>(static_cast<size_t>(end), bytes_.capacity() * 3 / 2));
        bytes_.resize(static_cast<size_t>(end));
        Sync();
    }
    std::memcpy(bytes_.data() + pos_, buffer, static_cast<size_t>(count));
    pos_ = end;
    return count;
}

void TMemoryStream::SetSize(int64_t newSize) {
    if (newSize < 0 || newSize > 0x7FFFFFFF) throw EOutOfResources(L"Out of memory while expanding memory stream");
    bytes_.resize(static_cast<size_t>(newSize));
    Sync();
    if (pos_ > newSize) pos_ = newSize;
}

void TMemoryStream::Clear() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    Sync();
    pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
    stream.SetPosition(0);
    int64_t n = stream.Size();
    SetSize(n);
    if (n) stream.ReadBuffer(bytes_.data(), static_cast<int32_t>(n));
    pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::wstring& fileName) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

int32_t THandleStream::Read(void* buffer, int32_t count) {
    DWORD n = 0;
    if (count <= 0 || !ReadFile(handle_, buffer, static_cast<DWORD>(count), &n, nullptr)) return 0;
    return static_cast<int32_t>(n);
}

int32_t THandleStream::Write(const void* buffer, int32_t count) {
    DWORD n = 0;
    if (count <= 0 || !WriteFile(handle_, buffer, static_cast<DWORD>(count), &n, nullptr)) return 0;
    return static_cast<int32_t>(n);
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
    LARGE_INTEGER li, out;
    li.QuadPart = offset;
    DWORD method = origin == TSeekOrigin::soBeginning ? FILE_BEGIN : origin == TSeekOrigin::soCurrent ? FILE_CURRENT : FILE_END;
    if (!SetFilePointerEx(handle_, li, &out, method)) return -1;
    return out.QuadPart;
}

void THandleStream::SetSize(int64_t newSize) {
    Seek(newSize, TSeekOrigin::soBeginning);
    if (!SetEndOfFile(handle_)) RaiseLastOSError(L"SetEndOfFile");
}

namespace {
UniqueFile OpenFileHandle(const std::wstring& fileName, uint32_t mode) {
    if (mode == fmCreate || (mode & 0xFF00) == fmCreate) {
        UniqueFile h(CreateFileW(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h) {
            DWORD e = GetLastError();
            throw EFCreateError(L"Cannot create file \"" + fileName + L"\". " + SysErrorMessage(e));
        }
        return h;
    }
    static const DWORD access[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    switch (mode & 0xF0) {
    case fmShareExclusive: share = 0; break;
    case fmShareDenyWrite: share = FILE_SHARE_READ; break;
    default: break;
    }
    uint32_t a = mode & 3;
    if (a > 2) a = 0;
    UniqueFile h(CreateFileW(fileName.c_str(), access[a], share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) {
        DWORD e = GetLastError();
        throw EFOpenError(L"Cannot open file \"" + fileName + L"\". " + SysErrorMessage(e));
    }
    return h;
}
}

TFileStream::TFileStream(const std::wstring& fileName, uint32_t mode)
    : TFileStream(OpenFileHandle(fileName, mode), fileName) {}

TFileStream::TFileStream(UniqueFile file, std::wstring fileName)
    : THandleStream(file.Get()), file_(std::move(file)), fileName_(std::move(fileName)) {}

}
