/*
 * Puts a graphic on the system clipboard and reads a picture back, with the clipboard open from
 * the object's construction to its destruction. Writing takes the handles from the graphic,
 * empties the clipboard and hands them over one at a time; reading goes through the formats on the
 * clipboard until a registered picture class supports one.
 */
#include "platform/vcl/Clipboard.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Picture.h"

namespace vcl {

uint16_t RegisterClipboardFormat(const std::wstring& Name) {
    UINT format = ::RegisterClipboardFormatW(Name.c_str());
    if (!format) rtl::RaiseLastOSError(L"RegisterClipboardFormat");
    return static_cast<uint16_t>(format);
}

TClipboard::TClipboard(HWND Owner) {
    if (!OpenClipboard(Owner)) rtl::RaiseLastOSError(L"OpenClipboard");
}

TClipboard::~TClipboard() { CloseClipboard(); }

void TClipboard::SetAsHandle(uint16_t Format, HANDLE Value) {
    if (SetClipboardData(Format, Value)) return;
    // The error code is read before Value is freed, because the freeing calls can overwrite it.
    const DWORD error = GetLastError();
    // Bitmaps and palettes are GDI objects; everything else is a global memory block.
    if (Format == CF_BITMAP || Format == CF_PALETTE)
        DeleteObject(Value);
    else
        GlobalFree(Value);
    throw rtl::EOSError(L"SetClipboardData failed", error);
}

void TClipboard::Clear() {
    if (!EmptyClipboard()) rtl::RaiseLastOSError(L"EmptyClipboard");
}

void TClipboard::Assign(TGraphic& Graphic) {
    uint16_t format = 0;
    HANDLE data = nullptr;
    HPALETTE palette = nullptr;
    // The graphic makes its handles before Clear, so a graphic that raises here leaves the
    // clipboard's old content in place.
    Graphic.SaveToClipboardFormat(format, data, palette);
    Clear();
    if (data) SetAsHandle(format, data);
    if (palette) SetAsHandle(CF_PALETTE, palette);
}

uint16_t TClipboard::FirstPictureFormat() const {
    // Zero both starts the enumeration and ends it.
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
        if (format <= 0xFFFF && TPicture::SupportsClipboardFormat(static_cast<uint16_t>(format)))
            return static_cast<uint16_t>(format);
    return 0;
}

bool TClipboard::HasPictureFormat() const noexcept { return FirstPictureFormat() != 0; }

void TClipboard::AssignTo(TPicture& Picture) const {
    uint16_t format = FirstPictureFormat();
    if (!format) throw EInvalidGraphic(L"Unsupported clipboard format");
    auto palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
    Picture.LoadFromClipboardFormat(format, GetClipboardData(format), palette);
}

}  // namespace vcl
