#pragma once
// An ordered list of texts, with the run-time library's case-insensitive text sort.
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"

namespace rtl {

// How SaveToStream turns the texts into bytes: the system's ANSI code page, or UTF-8 with a byte-order mark.
enum class TStringEncoding { seAnsi, seUtf8 };

class TStringList {
public:
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    // Raise EListError for an index out of range.
    const std::wstring& operator[](int Index) const;
    void Put(int Index, std::wstring S);
    int Add(std::wstring S);
    void Insert(int Index, std::wstring S);
    void Delete(int Index);
    void Clear() noexcept { items_.clear(); }
    // First entry equal to S ignoring case, -1 when there is none.
    int IndexOf(std::wstring_view S) const;
    // Case-insensitive, by the user's locale (the same order as CompareText).
    void Sort();

    // Every entry followed by CR LF.
    std::wstring Text() const;
    // Splits at CR LF, LF or CR; a final line break adds no empty entry.
    void SetText(std::wstring_view Value);

    void SaveToStream(TStream& Stream, TStringEncoding Encoding = TStringEncoding::seAnsi) const;
    void SaveToFile(const std::wstring& FileName, TStringEncoding Encoding = TStringEncoding::seAnsi) const;

    auto begin() const noexcept { return items_.begin(); }
    auto end() const noexcept { return items_.end(); }

private:
    void CheckIndex(int Index, int Limit) const;
    std::vector<std::wstring> items_;
};

}  // namespace rtl
