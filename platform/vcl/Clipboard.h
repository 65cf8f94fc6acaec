#pragma once
// The system clipboard: format registration and an open clipboard as a scoped object.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/rtl/Persistent.h"
#include "platform/rtl/SysUtils.h"

namespace vcl {

class TGraphic;
class TPicture;

// The number of a named clipboard format (the same name always gives the same number); EOSError on failure.
uint16_t RegisterClipboardFormat(const std::wstring& Name);

// Opens the clipboard for its lifetime (EOSError when another window holds it). Graphics may take
// their content from it as from any other source.
class TClipboard : public rtl::TPersistent {
public:
    explicit TClipboard(HWND Owner = nullptr);
    ~TClipboard() override;
    TClipboard(const TClipboard&) = delete;
    TClipboard& operator=(const TClipboard&) = delete;

    static bool HasFormat(uint16_t Format) noexcept { return IsClipboardFormatAvailable(Format) != 0; }
    // The clipboard's handle for Format (still the clipboard's), or null.
    HANDLE GetAsHandle(uint16_t Format) const noexcept { return GetClipboardData(Format); }
    // The clipboard takes Value; on failure Value is freed and EOSError raised.
    void SetAsHandle(uint16_t Format, HANDLE Value);
    void Clear();

    using rtl::TPersistent::Assign;
    // Replaces the clipboard's content by the graphic in its own clipboard format (and its palette).
    void Assign(TGraphic& Graphic);
    // Loads the picture from the first format on the clipboard that a registered class supports;
    // EInvalidGraphic when there is none.
    void AssignTo(TPicture& Picture) const;
    // Whether a format that a registered graphic class supports is on the clipboard.
    bool HasPictureFormat() const noexcept;

private:
    // The first format on the clipboard that a registered graphic class supports; 0 for none.
    uint16_t FirstPictureFormat() const;
};

}  // namespace vcl
