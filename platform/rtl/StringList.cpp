#include "platform/rtl/StringList.h"

#include <windows.h>

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace rtl {

void TStringList::CheckIndex(int Index, int Limit) const {
    CheckListIndex(Index, Limit);
}

const std::wstring& TStringList::operator[](int Index) const {
    CheckIndex(Index, Count());
    return items_[static_cast<size_t>(Index)];
}

void TStringList::Put(int Index, std::wstring S) {
    CheckIndex(Index, Count());
    items_[static_cast<size_t>(Index)] = std::move(S);
}

int TStringList::Add(std::wstring S) {
    items_.push_back(std::move(S));
    return Count() - 1;
}

void TStringList::Insert(int Index, std::wstring S) {
    CheckIndex(Index, Count() + 1);
    items_.insert(items_.begin() + Index, std::move(S));
}

void TStringList::Delete(int Index) {
    CheckIndex(Index, Count());
    items_.erase(items_.begin() + Index);
}

int TStringList::IndexOf(std::wstring_view S) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareText(items_[static_cast<size_t>(i)], S) == 0) return i;
    return -1;
}

void TStringList::Sort() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const std::wstring& a, const std::wstring& b) { return CompareText(a, b) < 0; });
}

std::wstring TStringList::Text() const {
    std::wstring text;
    for (const auto& s : items_) {
        text += s;
        text += L"\r\n";
    }
    return text;
}

void TStringList::SetText(std::wstring_view Value) {
    items_.clear();
    size_t start = 0;
    while (start < Value.size()) {
        size_t end = Value.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos) {
            items_.emplace_back(Value.substr(start));
            break;
        }
        items_.emplace_back(Value.substr(start, end - start));
        start = end + ((Value[end] == L'\r' && end + 1 < Value.size() && Value[end + 1] == L'\n') ? 2 : 1);
    }
}

void TStringList::SaveToStream(TStream& Stream, TStringEncoding Encoding) const {
    if (Encoding == TStringEncoding::seUtf8) {
        // In pieces of whole lines, so that a long list is never held a second and third time in memory.
        constexpr size_t kPiece = 32 * 1024;
        Stream.WriteBuffer("\xEF\xBB\xBF", 3);
        std::wstring piece;
        piece.reserve(kPiece);
        std::string bytes;
        auto write = [&] {
            if (piece.empty()) return;
            bytes.resize(piece.size() * 3);
            int n = WideCharToMultiByte(CP_UTF8, 0, piece.data(), static_cast<int>(piece.size()), bytes.data(),
                                        static_cast<int>(bytes.size()), nullptr, nullptr);
            if (n <= 0) RaiseLastOSError(L"WideCharToMultiByte");
            Stream.WriteBuffer(bytes.data(), n);
            piece.clear();
        };
        for (const auto& s : items_) {
            if (piece.size() + s.size() + 2 > kPiece) write();
            piece += s;
            piece += L"\r\n";
        }
        write();
        return;
    }
    const std::wstring text = Text();
    std::string bytes;
    if (!text.empty()) {
        int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
        if (n <= 0) RaiseLastOSError(L"WideCharToMultiByte");
        bytes.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr,
                            nullptr);
    }
    Stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TStringList::SaveToFile(const std::wstring& FileName, TStringEncoding Encoding) const {
    TFileStream file(FileName, fmCreate);
    SaveToStream(file, Encoding);
}

}  // namespace rtl
