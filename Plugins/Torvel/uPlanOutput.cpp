#include "Plugins/Torvel/uPlanOutput.h"

#include <windows.h>

#include <algorithm>
#include <cstring>


namespace {

// Text is converted in pieces that fit the buffer whatever they turn into: an entity is five
// bytes, a UTF-16 unit at most three.
constexpr size_t kMaxBytesPerUnit = 5;
constexpr size_t kPiece = TPlanBytes::kCapacity / kMaxBytesPerUnit;

}  // namespace

TPlanBytes::TPlanBytes(rtl::TStream* aFile) : file_(aFile), buffer_(new char[kCapacity]) { Markup("\xEF\xBB\xBF"); }

template <bool Escape>
void TPlanBytes::Put(std::wstring_view aText) {
    while (!aText.empty()) {
        size_t n = std::min(aText.size(), kPiece);
        // A surrogate pair stays in one piece, so that it is converted as one character.
        if (n < aText.size() && IS_HIGH_SURROGATE(aText[n - 1])) --n;
        char* const start = Room(n * kMaxBytesPerUnit);
        char* out = start;
        const wchar_t* p = aText.data();
        const wchar_t* const end = p + n;
        while (p < end) {
            if (*p < 0x80) {
                const std::string_view entity = Escape ? XmlEntity(*p) : std::string_view();
                if (entity.empty()) {
                    *out++ = static_cast<char>(*p);
                } else {
                    std::memcpy(out, entity.data(), entity.size());
                    out += entity.size();
                }
                ++p;
                continue;
            }
            // The system converts every run of other characters, so that unpaired surrogates
            // come out as the system writes them.
            const wchar_t* run = p;
            while (p < end && *p >= 0x80) ++p;
            // It cannot fail: any UTF-16 converts (a lone surrogate as U+FFFD), and three bytes a unit
            // are room for all of it.
            const int count = static_cast<int>(p - run);
            out += WideCharToMultiByte(CP_UTF8, 0, run, count, out, count * 3, nullptr, nullptr);
        }
        used_ += static_cast<size_t>(out - start);
        aText.remove_prefix(n);
    }
}

template void TPlanBytes::Put<false>(std::wstring_view);
template void TPlanBytes::Put<true>(std::wstring_view);

void TPlanBytes::Spill() noexcept {
    if (file_ && !error_ && used_ > 0) {
        try {
            file_->WriteBuffer(buffer_.get(), static_cast<int32_t>(used_));
        } catch (...) {
            error_ = std::current_exception();
        }
    }
    written_ += static_cast<int64_t>(used_);
    used_ = 0;
}

void TPlanBytes::CutBack(TMark aMark) {
    if (aMark >= written_) {
        used_ = static_cast<size_t>(aMark - written_);
        return;
    }
    // The sheet began in bytes the file already has.
    used_ = 0;
    written_ = aMark;
    if (file_ && !error_) {
        try {
            file_->SetSize(aMark);
        } catch (...) {
            error_ = std::current_exception();
        }
    }
}

void TPlanBytes::Finish() {
    Spill();
    if (error_) std::rethrow_exception(error_);
}
