#pragma once
// Where the cutting-plan writer puts its document: the file's UTF-8 bytes. The writer gives it
// pieces (markup, plain text, escaped host text, line ends) and can cut it back to a mark, so that
// a sheet that fails leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/Classes.h"

// The entity that stands for c in element text, or empty; quotes and apostrophes stay as they are.
constexpr std::string_view XmlEntity(wchar_t c) noexcept {
    switch (c) {
    case L'&': return "&amp;";
    case L'<': return "&lt;";
    case L'>': return "&gt;";
    default: return {};
    }
}

// The bytes the table reads: a byte-order mark, then UTF-8 with CR LF after every line. They
// gather in a buffer of fixed size that goes to the file whenever it is full, so a plan of any
// size costs the same memory. A failing file is remembered, not raised: the document is still
// built to its end (the host sees the same calls either way) and Finish raises the error.
class TPlanBytes {
public:
    using TMark = int64_t;

    // Without a file the bytes are counted and dropped.
    explicit TPlanBytes(rtl::TStream* aFile);
    void Markup(std::string_view aAscii) {
        std::memcpy(Room(aAscii.size()), aAscii.data(), aAscii.size());
        used_ += aAscii.size();
    }
    void Text(std::wstring_view aText) { Put<false>(aText); }
    void Escaped(std::wstring_view aText) { Put<true>(aText); }
    void EndLine() { Markup("\r\n"); }
    TMark Mark() const noexcept { return written_ + static_cast<TMark>(used_); }
    // Bytes past the mark that already went to the file are cut from it.
    void CutBack(TMark aMark);
    // Writes what is left; raises the first error of the file.
    void Finish();

    static constexpr size_t kCapacity = 256 * 1024;

private:
    template <bool Escape>
    void Put(std::wstring_view aText);
    // At least aCount free bytes (aCount <= kCapacity).
    char* Room(size_t aCount) {
        if (kCapacity - used_ < aCount) Spill();
        return buffer_.get() + used_;
    }
    void Spill() noexcept;

    rtl::TStream* file_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    int64_t written_ = 0;
    std::exception_ptr error_;
};
