/*
 * Wraps Windows GDI drawing: a canvas turns pen, brush and font settings into GDI objects when a
 * drawing call needs them, and a bitmap keeps its pixels in a DIB section that both GDI and plain
 * memory code can reach. New pixels are built in a separate section first and then swapped in, so
 * a failed load or resize leaves the old picture in place. The bitmap and its canvas share one
 * section, which can be selected in one context at a time, so the canvas's context is given up
 * before the section is replaced, released or deleted. GDI batches its work, so code here flushes
 * it before touching the pixels directly.
 */
#include "platform/vcl/Graphics.h"

#include "platform/vcl/DeviceContext.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rtl/DelayedLibrary.h"
#include "platform/rtl/Palette.h"
#include "platform/rtl/ScopeExit.h"

namespace vcl {

COLORREF ColorToRGB(TColor Color) noexcept {
    // A negative value marks a system colour whose index is in the low byte: 0x8000000F asks
    // GetSysColor for index 15. The answer follows the user's current scheme, so it is looked up
    // at each use.
    if (Color < 0) return GetSysColor(Color & 0xFF);
    return static_cast<COLORREF>(Color);
}

namespace {

// Loaded when a picture is first blended or filled: a library that only draws must not load it to start.
constinit rtl::TDelayedLibrary imageLibrary(L"msimg32.dll");

}  // namespace

rtl::TDelayedLibrary& ImageLibrary() noexcept { return imageLibrary; }

namespace {

// Laid out like a BITMAPINFO with room for the largest colour table, so a pointer to it can be
// passed as one. The same space after the header takes the three channel masks of a BI_BITFIELDS
// image instead of colours.
struct BitmapInfo256 {
    BITMAPINFOHEADER Header;
    RGBQUAD Colors[256];
};

constexpr DWORD kMask565[3] = {0xF800, 0x07E0, 0x001F};

// Bytes per row, rounded up to a multiple of four as DIB rows require. Five pixels at 24 bits are
// 120 bits, (120 + 31) / 32 gives 4, so the row takes 16 bytes and not 15. The 64-bit arithmetic
// keeps width times bitCount from overflowing an int.
int64_t StrideOf(int width, int bitCount) { return ((int64_t(width) * bitCount + 31) / 32) * 4; }

std::vector<RGBQUAD> PaletteColours(HPALETTE palette) {
    RGBQUAD table[256];
    return std::vector<RGBQUAD>(table, table + rtl::PaletteColourTable(palette, table));
}

// RGBQUAD stores blue first and PALETTEENTRY red first, so the fields are matched by name and not
// copied as a block. The new palette is released to the caller, who must delete it or hand it to
// an owner.
HPALETTE PaletteFromColours(const RGBQUAD* colours, int count) {
    std::vector<PALETTEENTRY> entries;
    for (int i = 0; i < count; ++i) entries.push_back({colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0});
    return rtl::MakePalette(entries).Release();
}

HPALETTE CopyPaletteHandle(HPALETTE palette) {
    auto colours = PaletteColours(palette);
    return PaletteFromColours(colours.data(), static_cast<int>(colours.size()));
}

// Supplies a starting colour table for palette formats when neither a section nor a palette gives
// one. Depths other than 1, 4 and 8 get an empty vector.
std::vector<RGBQUAD> DefaultColours(int bitCount) {
    std::vector<RGBQUAD> out;
    if (bitCount == 1) {
        out = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (bitCount == 4) {
        // COLORREF holds red in its lowest byte, so 0x000080 is dark red and becomes the RGBQUAD
        // {0, 0, 128, 0}. The order of the entries matters, since pixel values index into them.
        static constexpr COLORREF vga[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                             0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                             0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
        for (COLORREF c : vga) out.push_back({GetBValue(c), GetGValue(c), GetRValue(c), 0});
    } else if (bitCount == 8) {
        TScreenDC screen;
        rtl::UniquePalette halftone(CreateHalftonePalette(screen.Get()));
        out = PaletteColours(halftone.Get());
        // The palette may hold fewer than 256 colours; the rest are filled with black so that each
        // 8-bit pixel value has an entry.
        out.resize(256, RGBQUAD{0, 0, 0, 0});
    }
    return out;
}

// The bit count alone cannot tell the two 16-bit layouts apart, so is565 decides between them.
TPixelFormat FormatOfBits(int bits, bool is565) {
    switch (bits) {
        case 1: return pf1bit;
        case 4: return pf4bit;
        case 8: return pf8bit;
        case 16: return is565 ? pf16bit : pf15bit;
        case 24: return pf24bit;
        case 32: return pf32bit;
        default: return pfCustom;
    }
}

int ScreenBits() {
    TScreenDC screen;
    // Older display modes spread a pixel over several planes: 1 bit on each of 4 planes counts as
    // 4 bits.
    return GetDeviceCaps(screen.Get(), BITSPIXEL) * GetDeviceCaps(screen.Get(), PLANES);
}

}  // namespace

int PixelFormatBits(TPixelFormat Format) {
    switch (Format) {
        case pf1bit: return 1;
        case pf4bit: return 4;
        case pf8bit: return 8;
        case pf15bit:
        case pf16bit: return 16;
        case pf24bit: return 24;
        case pf32bit: return 32;
        case pfDevice: {
            int bits = ScreenBits();
            // A screen depth outside this list is treated as 32 bits, so pfDevice gives a depth
            // that a section can be made with.
            return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ? bits : 32;
        }
        // Zero means that the format has no fixed depth, and Recreate turns it into an exception.
        default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// TCanvas

TCanvas::~TCanvas() { DeselectObjects(); }

// The context is made on first use through CreateHandle, which a derived canvas supplies by
// calling SetHandle. If dc_ is still null after that, the canvas has nothing to draw on and the
// call throws.
HDC TCanvas::Handle() {
    if (!dc_) CreateHandle();
    if (!dc_) throw rtl::EInvalidOperation(L"Canvas does not allow drawing");
    return dc_;
}

void TCanvas::SetHandle(HDC dc) {
    if (dc == dc_) return;
    // The old context must get its original objects back while dc_ still names it; the pen, brush
    // and font settings stay and are made afresh for the new context on demand.
    DeselectObjects();
    dc_ = dc;
}

void TCanvas::DeselectObjects() noexcept {
    // The selections go first, because ending them puts the context's former objects back. Only
    // then can the pen, brush and font be deleted, as GDI objects must not be deleted while
    // selected.
    penSel_.reset();
    brushSel_.reset();
    fontSel_.reset();
    penObj_.Reset();
    brushObj_.Reset();
    fontObj_.Reset();
}

// Makes sure that the objects named in state exist, match the current settings and are selected,
// then returns the context. Each kind is rebuilt only when its settings differ from the ones it
// was last made with, so repeated drawing with the same pen creates nothing.
HDC TCanvas::Required(uint8_t state) {
    HDC dc = Handle();
    // Select the new object first, so the one it replaces is free to be deleted.
    auto install = [dc](rtl::UniqueGdiObject& slot, HGDIOBJ made, std::optional<rtl::ScopedSelect>& selection) {
        // Thrown before the slot or the selection changes, so the previous object stays selected
        // and owned. The made copy of the settings is not updated either, and the next call tries
        // again.
        if (!made) throw rtl::EOutOfResources(L"Out of system resources");
        if (selection)
            selection->Reselect(made);
        else
            selection.emplace(dc, made);
        slot.Reset(made);
    };
    if ((state & sPen) && (!penObj_ || !(madePen_ == pen_))) {
        // Indexed by pen_.Style, so the entries must stay in the order of that enumeration.
        static constexpr int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        install(penObj_, CreatePen(styles[pen_.Style], pen_.Width, ColorToRGB(pen_.Color)), penSel_);
        madePen_ = pen_;
    }
    if ((state & sBrush) && (!brushObj_ || !(madeBrush_ == brush_))) {
        // bsClear gives a null brush, which paints nothing; the other styles give a solid brush.
        LOGBRUSH lb{brush_.Style == bsClear ? static_cast<UINT>(BS_NULL) : static_cast<UINT>(BS_SOLID),
                    ColorToRGB(brush_.Color), 0};
        install(brushObj_, CreateBrushIndirect(&lb), brushSel_);
        madeBrush_ = brush_;
    }
    if (state & sFont) {
        if (!fontObj_ || !(madeFont_ == font_)) {
            HFONT f = CreateFontW(font_.Height, 0, 0, 0, (font_.Style & fsBold) ? FW_BOLD : FW_NORMAL,
                                  (font_.Style & fsItalic) != 0, (font_.Style & fsUnderline) != 0,
                                  (font_.Style & fsStrikeOut) != 0, font_.Charset, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, font_.Name.c_str());
            install(fontObj_, f, fontSel_);
            madeFont_ = font_;
        }
        // Text colour belongs to the context and not to the HFONT, so it is set on each call, even
        // when the font object is reused.
        SetTextColor(dc, ColorToRGB(font_.Color));
    }
    return dc;
}

void TCanvas::FillRect(const RECT& Rect) {
    HDC dc = Required(sBrush);
    ::FillRect(dc, &Rect, static_cast<HBRUSH>(brushObj_.Get()));
}

void TCanvas::FrameRect(const RECT& Rect) {
    HDC dc = Required(sBrush);
    ::FrameRect(dc, &Rect, static_cast<HBRUSH>(brushObj_.Get()));
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) { ::Rectangle(Required(sPen | sBrush), X1, Y1, X2, Y2); }

// Needs no pen: the context itself keeps the current position, which LineTo starts from and moves
// on.
void TCanvas::MoveTo(int X, int Y) { MoveToEx(Handle(), X, Y, nullptr); }

void TCanvas::LineTo(int X, int Y) { ::LineTo(Required(sPen), X, Y); }

POINT TCanvas::PenPos() {
    POINT p{};
    GetCurrentPositionEx(Handle(), &p);
    return p;
}

void TCanvas::TextOut(int X, int Y, const std::wstring& Text) {
    HDC dc = Required(sFont | sBrush);
    // The brush doubles as the text background: bsClear leaves what is behind the letters visible,
    // while other styles fill the character cells with the brush colour.
    SetBkMode(dc, brush_.Style == bsClear ? TRANSPARENT : OPAQUE);
    SetBkColor(dc, ColorToRGB(brush_.Color));
    ExtTextOutW(dc, X, Y, 0, nullptr, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
}

void TCanvas::TextRect(const RECT& Rect, int X, int Y, const std::wstring& Text) {
    HDC dc = Required(sFont | sBrush);
    SetBkMode(dc, brush_.Style == bsClear ? TRANSPARENT : OPAQUE);
    SetBkColor(dc, ColorToRGB(brush_.Color));
    // Text is clipped to Rect in both cases. With a brush that is not clear, ETO_OPAQUE fills the
    // whole of Rect as well, not just the cells behind the text.
    UINT options = ETO_CLIPPED | (brush_.Style == bsClear ? 0 : ETO_OPAQUE);
    ExtTextOutW(dc, X, Y, options, &Rect, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
}

// Rect is passed on by reference because some flags write to it: DT_CALCRECT draws nothing and
// returns the measured size in it.
int TCanvas::DrawText(const std::wstring& Text, RECT& Rect, UINT Flags) {
    HDC dc = Required(sFont | sBrush);
    SetBkMode(dc, brush_.Style == bsClear ? TRANSPARENT : OPAQUE);
    SetBkColor(dc, ColorToRGB(brush_.Color));
    return ::DrawTextW(dc, Text.c_str(), static_cast<int>(Text.size()), &Rect, Flags);
}

SIZE TCanvas::TextExtent(const std::wstring& Text) {
    SIZE s{};
    // The font has to be selected before measuring, since the extent is computed from whatever
    // font the context holds.
    GetTextExtentPoint32W(Required(sFont), Text.c_str(), static_cast<int>(Text.size()), &s);
    return s;
}

TColor TCanvas::Pixel(int X, int Y) { return static_cast<TColor>(GetPixel(Handle(), X, Y)); }

void TCanvas::SetPixel(int X, int Y, TColor Color) { ::SetPixel(Handle(), X, Y, ColorToRGB(Color)); }

void TCanvas::Draw(int X, int Y, TGraphic& Graphic) {
    if (Graphic.Empty()) return;
    Graphic.Draw(*this, RECT{X, Y, X + Graphic.Width(), Y + Graphic.Height()});
}

void TCanvas::StretchDraw(const RECT& Rect, TGraphic& Graphic) {
    if (Graphic.Empty()) return;
    Graphic.Draw(*this, Rect);
}

void TCanvas::CopyRect(const RECT& Dest, TCanvas& Source, const RECT& SourceRect) {
    // The brush is selected because raster operations that combine a pattern, such as PATCOPY or
    // MERGECOPY, take it from the destination context.
    HDC dst = Required(sBrush);
    StretchBlt(dst, Dest.left, Dest.top, Dest.right - Dest.left, Dest.bottom - Dest.top, Source.Handle(),
               SourceRect.left, SourceRect.top, SourceRect.right - SourceRect.left,
               SourceRect.bottom - SourceRect.top, CopyMode);
}

// ---------------------------------------------------------------------------------------------------------
// TGraphic

void TGraphic::SetTransparent(bool Value) {
    if (Value == transparent_) return;
    transparent_ = Value;
    Changed(this);
}

// Setting the flag goes through Changed and so also fires OnChange; clearing it is silent.
void TGraphic::SetModified(bool Value) {
    if (Value)
        Changed(this);
    else
        modified_ = false;
}

void TGraphic::Changed(rtl::TPersistent*) {
    // Set before the handler runs, so a handler that asks sees the graphic as modified, and one
    // that clears the flag is not overruled afterwards.
    modified_ = true;
    if (OnChange) OnChange(this);
}

void TGraphic::Progress(rtl::TPersistent* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                        const RECT& R, const std::wstring& Msg) {
    if (OnProgress) OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

void TGraphic::LoadFromFile(const std::wstring& FileName) {
    rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::wstring& FileName) {
    rtl::TFileStream stream(FileName, rtl::fmCreate);
    SaveToStream(stream);
}

// Two graphics are equal when they are of the same class and write identical streams. Anything
// that SaveToStream leaves out therefore does not count, and the comparison costs a full copy of
// both pictures. Empty graphics are settled beforehand: two of them are equal, and one never
// equals a filled one.
bool TGraphic::Equals(TGraphic* Graphic) {
    if (Graphic == this) return true;
    if (!Graphic || Graphic->ClassType() != ClassType()) return false;
    if (Empty() || Graphic->Empty()) return Empty() && Graphic->Empty();
    rtl::TMemoryStream mine, theirs;
    SaveToStream(mine);
    Graphic->SaveToStream(theirs);
    return mine.Bytes() == theirs.Bytes();
}

// ---------------------------------------------------------------------------------------------------------
// TBitmapCanvas

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

void TBitmapCanvas::CreateHandle() {
    rtl::UniqueDc dc(CreateCompatibleDC(nullptr));
    if (!dc) throw rtl::EOutOfResources(L"Out of system resources");
    memDc_ = std::move(dc);
    // An empty bitmap has no section to select, and the context then keeps the 1 by 1 monochrome
    // bitmap that each new memory context starts with.
    if (owner_.Handle()) bitmapSel_.emplace(memDc_.Get(), owner_.Handle());
    SetHandle(memDc_.Get());
}

// Undoes CreateHandle in reverse: SetHandle(nullptr) deselects the drawing tools, then the section
// is deselected, and last the context is deleted. Afterwards the section is free to be selected
// elsewhere, and the next drawing call on the canvas makes a new context. Calling it without a
// context does nothing.
void TBitmapCanvas::FreeContext() noexcept {
    if (!memDc_) return;
    SetHandle(nullptr);
    bitmapSel_.reset();
    memDc_.Reset();
}

// ---------------------------------------------------------------------------------------------------------
// TBitmap

// The section selected in a context for one use: the canvas's own while it has one (a section can be
// selected in one context only), else the shared source context, given back as it was found.
class TBitmap::TSectionDC {
public:
    // The object must live as long as its context is used. In calls such as
    // GetDIBColorTable(TSectionDC(*this).Get(), ...) the temporary lasts until the end of the full
    // expression, which is long enough.
    explicit TSectionDC(const TBitmap& Bitmap) {
        auto& canvas = const_cast<TBitmapCanvas&>(Bitmap.canvas_);
        if (canvas.HandleAllocated()) {
            dc_ = canvas.Handle();
        } else {
            dc_ = SharedSourceDC();
            select_.emplace(dc_, Bitmap.section_.Get());
        }
    }
    HDC Get() const noexcept { return dc_; }

private:
    HDC dc_ = nullptr;
    std::optional<rtl::ScopedSelect> select_;
};

// A finished section with its layout, held apart from the bitmap until Install takes it over. If
// something throws before that, Handle deletes the section and the bitmap keeps its old pixels.
struct TBitmap::Section {
    rtl::UniqueGdiObject Handle;
    void* Bits = nullptr;
    int Width = 0, Height = 0, BitCount = 0;
    bool TopDown = false, Is565 = false;
};

// A new zeroed section; colours are used for palette formats (missing entries are black).
void TBitmap::MakeSection(Section& s, int width, int height, int bitCount, bool is565, bool topDown,
                        const std::vector<RGBQUAD>& colours) {
    if (width <= 0 || height <= 0) throw EInvalidGraphic(L"Invalid image dimensions");
    // The limit also lets callers cast the image size to a 32-bit count once this has returned.
    if (StrideOf(width, bitCount) * height > 0x7FFFFFFF) throw rtl::EOutOfResources(L"Out of system resources");
    BitmapInfo256 bi{};
    bi.Header.biSize = sizeof(BITMAPINFOHEADER);
    bi.Header.biWidth = width;
    // A negative height asks for rows stored from the top down; s.Height keeps the positive value
    // and TopDown the direction.
    bi.Header.biHeight = topDown ? -height : height;
    bi.Header.biPlanes = 1;
    bi.Header.biBitCount = static_cast<WORD>(bitCount);
    bi.Header.biCompression = is565 ? BI_BITFIELDS : BI_RGB;
    if (is565) {
        // With BI_BITFIELDS the three masks stand where the colour table would begin. Plain BI_RGB
        // at 16 bits means 5-5-5, so only 5-6-5 needs them.
        std::memcpy(bi.Colors, kMask565, sizeof kMask565);
    } else if (bitCount <= 8) {
        // Takes no more colours than the depth can index. Two colours given for a 4-bit image fill
        // entries 0 and 1, and the other 14 stay black from the zeroed structure.
        size_t n = std::min<size_t>(colours.size(), size_t(1) << bitCount);
        std::copy_n(colours.begin(), n, bi.Colors);
        bi.Header.biClrUsed = static_cast<DWORD>(1u << bitCount);
    }
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!h || !bits) {
        if (h) DeleteObject(h);
        throw rtl::EOutOfResources(L"Out of system resources");
    }
    s.Handle.Reset(h);
    s.Bits = bits;
    s.Width = width;
    s.Height = height;
    s.BitCount = bitCount;
    s.TopDown = topDown;
    s.Is565 = is565;
}

TBitmap::TBitmap() : canvas_(*this) {}

// The section has to leave the canvas's context before it is destroyed, because GDI does not
// delete a bitmap that is still selected.
TBitmap::~TBitmap() { canvas_.FreeContext(); }

int TBitmap::Stride() const noexcept { return static_cast<int>(StrideOf(width_, bitCount_)); }

// Drops the pixels but keeps pixelFormat_, palette_ and the transparency settings. It does not
// call Changed; callers do that where it is wanted.
void TBitmap::Clear() noexcept {
    canvas_.FreeContext();
    section_.Reset();
    bits_ = nullptr;
    width_ = height_ = bitCount_ = 0;
    topDown_ = bitfields565_ = false;
}

// Assigning section_ disposes of the old section, so the canvas must let go of it first. Pixel
// format, palette and change notice are left to the caller.
void TBitmap::Install(Section&& s) {
    canvas_.FreeContext();
    section_ = std::move(s.Handle);
    bits_ = s.Bits;
    width_ = s.Width;
    height_ = s.Height;
    bitCount_ = s.BitCount;
    topDown_ = s.TopDown;
    bitfields565_ = s.Is565;
}

// Replaces the section with one of the given size and format, optionally keeping the picture. A
// zero width or height empties the bitmap, leaving both at 0. It neither stores the format in
// pixelFormat_ nor reports the change.
void TBitmap::Recreate(int width, int height, TPixelFormat format, bool keepContent) {
    if (width < 0 || height < 0) throw EInvalidGraphic(L"Invalid image dimensions");
    if (width == 0 || height == 0) {
        Clear();
        return;
    }
    int bits = PixelFormatBits(format);
    if (bits == 0) throw EInvalidGraphic(L"Unsupported pixel format");
    // A device-dependent format on a 16-bit screen takes the 5-6-5 layout, the same as pf16bit.
    bool is565 = format == pf16bit || (format == pfDevice && bits == 16);
    std::vector<RGBQUAD> colours;
    if (bits <= 8) {
        if (section_ && bitCount_ == bits) {
            colours.resize(256);
            // The table is read into the 256 entries and then cut to the number returned. If that
            // is zero, the default colours further down step in.
            colours.resize(GetDIBColorTable(TSectionDC(*this).Get(), 0, 256, colours.data()));
        } else if (palette_) {
            colours = PaletteColours(palette_.Get());
        }
        if (colours.empty()) colours = DefaultColours(bits);
    }
    Section s;
    MakeSection(s, width, height, bits, is565, false, colours);
    if (keepContent && section_) {
        GdiFlush();
        int rows = std::min(height, height_);
        if (bits == bitCount_ && is565 == bitfields565_) {
            // Same layout: copy the rows, alpha bytes included, which a blit may not keep.
            int newStride = static_cast<int>(StrideOf(width, bits));
            // The shorter of the two strides bounds the copy, so a narrower target is not overrun
            // and a wider one keeps zeros on the right. The new section is bottom-up: with height
            // 10, row 0 goes to physical row 9. ScanLine finds the source row in either direction.
            int n = std::min(newStride, Stride());
            for (int r = 0; r < rows; ++r)
                std::memcpy(static_cast<uint8_t*>(s.Bits) + int64_t(height - 1 - r) * newStride, ScanLine(r), n);
        } else {
            TMemoryDC target(s.Handle.Get());
            // The blit converts between depths and layouts. The flush after it makes sure that the
            // pixels have arrived before the section is used through its pointer.
            BitBlt(target.Get(), 0, 0, std::min(width, width_), rows, TSectionDC(*this).Get(), 0, 0, SRCCOPY);
            GdiFlush();
        }
    }
    Install(std::move(s));
    // Above 8 bits pixels carry their own colours, so a leftover palette would no longer describe
    // them.
    if (bits > 8) palette_.Reset();
}

void TBitmap::SetSize(int AWidth, int AHeight) {
    if (AWidth == width_ && AHeight == height_) return;
    Recreate(AWidth, AHeight, pixelFormat_, true);
    Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == pixelFormat_) return;
    if (Value == pfCustom) throw EInvalidGraphic(L"Unsupported pixel format");
    // The conversion comes before pixelFormat_ is stored, so if it throws the old format still
    // matches the old pixels. Without a section the format is just noted, and SetSize applies it
    // later.
    if (section_) Recreate(width_, height_, Value, true);
    pixelFormat_ = Value;
    Changed(this);
}

void TBitmap::SetAlphaFormat(TAlphaFormat Value) {
    if (Value == alphaFormat_) return;
    alphaFormat_ = Value;
    Changed(this);
}

// Row 0 is the top of the picture whichever way the rows are stored: in a bottom-up bitmap of
// height 10 it is physical row 9. The pointer is good only until the section is replaced. Code
// that draws with GDI after fetching it should flush again before reading.
void* TBitmap::ScanLine(int Row) {
    if (!section_ || Row < 0 || Row >= height_) throw EInvalidGraphicOperation(L"Scan line index out of range");
    GdiFlush();
    int physical = topDown_ ? Row : height_ - 1 - Row;
    return static_cast<uint8_t*>(bits_) + int64_t(physical) * Stride();
}

void TBitmap::SetHandle(HBITMAP Value) {
    if (Value == Handle()) return;
    if (!Value) {
        Clear();
        Changed(this);
        return;
    }
    // Ownership passes to the bitmap here, so Value is deleted even if a later step throws. A DIB
    // section is adopted as it is; any other bitmap is copied into a new section and then deleted
    // at the end of this call.
    rtl::UniqueGdiObject owned(Value);
    DIBSECTION ds{};
    Section s;
    // GetObjectW fills the whole DIBSECTION only for a DIB section; for a device-dependent bitmap
    // it returns the smaller size of BITMAP, which leads to the copy below.
    if (GetObjectW(Value, sizeof ds, &ds) == sizeof ds && ds.dsBm.bmBits) {
        s.Handle = std::move(owned);
        s.Bits = ds.dsBm.bmBits;
        s.Width = ds.dsBmih.biWidth;
        s.Height = std::abs(ds.dsBmih.biHeight);
        s.BitCount = ds.dsBmih.biBitCount;
        s.TopDown = ds.dsBmih.biHeight < 0;
        s.Is565 = ds.dsBmih.biCompression == BI_BITFIELDS && ds.dsBitfields[1] == 0x07E0;
    } else {
        BITMAP bm{};
        if (!GetObjectW(Value, sizeof bm, &bm)) throw EInvalidGraphic(L"Invalid bitmap handle");
        int bits = bm.bmBitsPixel * bm.bmPlanes;
        // Depths that a section here does not use are widened to 32 bits, and GetDIBits converts
        // the pixels to match.
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24) bits = 32;
        MakeSection(s, bm.bmWidth, bm.bmHeight, bits, bits == 16, false, {});
        BitmapInfo256 bi{};
        bi.Header.biSize = sizeof(BITMAPINFOHEADER);
        bi.Header.biWidth = bm.bmWidth;
        bi.Header.biHeight = bm.bmHeight;
        bi.Header.biPlanes = 1;
        bi.Header.biBitCount = static_cast<WORD>(bits);
        bi.Header.biCompression = bits == 16 ? BI_BITFIELDS : BI_RGB;
        if (bits == 16) std::memcpy(bi.Colors, kMask565, sizeof kMask565);
        TScreenDC screen;
        GetDIBits(screen.Get(), Value, 0, bm.bmHeight, s.Bits, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
        if (bits <= 8) {
            TMemoryDC dc(s.Handle.Get());
            // The section was made with an all-black table. GetDIBits wrote the matching colours
            // into bi.Colors along with the pixels, and they are put into the section here.
            SetDIBColorTable(dc.Get(), 0, 1u << bits, bi.Colors);
        }
    }
    Install(std::move(s));
    pixelFormat_ = FormatOfBits(bitCount_, bitfields565_);
    if (bitCount_ > 8) palette_.Reset();
    Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
    canvas_.FreeContext();
    // Taken out before Clear runs, so Clear has no section left to delete and the caller becomes
    // the owner. The context was freed first, so the handle comes back unselected.
    HBITMAP h = static_cast<HBITMAP>(section_.Release());
    Clear();
    return h;
}

// For a palette format the palette is built from the section's colour table on first request and
// then kept. The bitmap goes on owning the returned handle, so callers must not delete it.
HPALETTE TBitmap::Palette() const {
    if (!palette_ && section_ && bitCount_ <= 8) {
        RGBQUAD colours[256];
        UINT n = GetDIBColorTable(TSectionDC(*this).Get(), 0, 256, colours);
        palette_.Reset(PaletteFromColours(colours, static_cast<int>(n)));
    }
    return palette_.Get();
}

void TBitmap::SetPalette(HPALETTE Value) {
    if (Value == palette_.Get()) return;
    // Takes ownership of Value and deletes the former palette. For a palette format the section's
    // colour table is overwritten too, so existing pixels change colour without their indexes
    // changing.
    palette_.Reset(Value);
    if (section_ && bitCount_ <= 8 && Value) {
        auto colours = PaletteColours(Value);
        SetDIBColorTable(TSectionDC(*this).Get(), 0, static_cast<UINT>(std::min<size_t>(colours.size(), 1u << bitCount_)),
                         colours.data());
    }
    PaletteModified = true;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == transparentMode_) return;
    if (Value == tmAuto) transparentColor_ = clDefault;
    transparentMode_ = Value;
    Changed(this);
}

// A fixed colour wins when one has been set; otherwise the bottom left pixel decides, at x 0 and y
// height_ - 1. An empty bitmap has no such pixel and gives clDefault.
TColor TBitmap::TransparentColor() const {
    if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
    if (Empty()) return clDefault;
    return static_cast<TColor>(GetPixel(TSectionDC(*this).Get(), 0, height_ - 1));
}

void TBitmap::SetTransparentColor(TColor Value) {
    transparentColor_ = Value;
    // Colour and mode are kept in step: clDefault returns to reading the colour from the picture,
    // and another value fixes it.
    transparentMode_ = Value == clDefault ? tmAuto : tmFixed;
    Changed(this);
}

void TBitmap::Assign(const rtl::TPersistent* Source) {
    if (!Source) {
        Clear();
        palette_.Reset();
        Changed(this);
        return;
    }
    auto* src = dynamic_cast<const TBitmap*>(Source);
    if (!src) {
        TGraphic::Assign(Source);
        return;
    }
    if (src == this) return;
    if (src->section_) {
        std::vector<RGBQUAD> colours;
        if (src->bitCount_ <= 8) {
            colours.resize(256);
            colours.resize(GetDIBColorTable(TSectionDC(*src).Get(), 0, 256, colours.data()));
        }
        Section s;
        MakeSection(s, src->width_, src->height_, src->bitCount_, src->bitfields565_, src->topDown_, colours);
        GdiFlush();
        // The new section was made with the same size, depth and row direction, so the pixels can
        // be copied as one block, padding and alpha bytes included.
        std::memcpy(s.Bits, src->bits_, size_t(src->Stride()) * src->height_);
        Install(std::move(s));
        const_cast<TBitmapCanvas&>(src->canvas_).FreeContext();
    } else {
        Clear();
    }
    pixelFormat_ = src->pixelFormat_;
    alphaFormat_ = src->alphaFormat_;
    // Each bitmap deletes its own palette, so the source's is duplicated and not shared.
    palette_.Reset(src->palette_ ? CopyPaletteHandle(src->palette_.Get()) : nullptr);
    transparentMode_ = src->transparentMode_;
    transparentColor_ = src->transparentColor_;
    TGraphic::SetTransparent(src->Transparent());
    Changed(this);
}

// Reads a BMP file from the current position. Everything is checked and read into locals first,
// and Install comes last, so bad or short data throws with the present picture unchanged.
void TBitmap::LoadFromStream(rtl::TStream& Stream) {
    const int64_t start = Stream.Position();
    BITMAPFILEHEADER fh{};
    Stream.ReadBuffer(&fh, sizeof fh);
    if (fh.bfType != 0x4D42) throw EInvalidGraphic(L"Bitmap image is not valid");
    uint8_t header[sizeof(BITMAPV5HEADER)] = {};
    DWORD headerSize = 0;
    Stream.ReadBuffer(&headerSize, 4);
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > 4096) throw EInvalidGraphic(L"Bitmap image is not valid");
    std::memcpy(header, &headerSize, 4);
    // Larger headers are kept up to the size of BITMAPV5HEADER and the rest is skipped. With a
    // 40-byte header, 36 bytes follow the size field that has already been read.
    DWORD kept = std::min<DWORD>(headerSize, sizeof header);
    Stream.ReadBuffer(header + 4, static_cast<int32_t>(kept - 4));
    if (headerSize > kept) Stream.Seek(headerSize - kept, rtl::TSeekOrigin::soCurrent);
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, header, sizeof bih);
    const int bits = bih.biBitCount;
    const bool bitfields = bih.biCompression == BI_BITFIELDS;
    if (bih.biPlanes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
        (bih.biCompression != BI_RGB && !(bitfields && (bits == 16 || bits == 32))) || bih.biWidth <= 0 ||
        bih.biHeight == 0 || bih.biHeight == INT32_MIN)
        throw EInvalidGraphic(L"Bitmap image is not valid");
    DWORD masks[3] = {0, 0, 0};
    if (bitfields) {
        // After a plain 40-byte header the masks follow as separate data; in longer headers they
        // sit inside, right after the same 40 bytes.
        if (headerSize == sizeof(BITMAPINFOHEADER))
            Stream.ReadBuffer(masks, sizeof masks);
        else
            std::memcpy(masks, header + sizeof(BITMAPINFOHEADER), sizeof masks);
    }
    // Only layouts that a section can hold unchanged are accepted. The 5-5-5 and 8-8-8 masks
    // describe what BI_RGB already means at 16 and 32 bits, so just 5-6-5 is passed on to
    // MakeSection.
    bool is565 = bitfields && bits == 16 && masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
    bool is555 = bitfields && bits == 16 && masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F;
    bool is888 = bitfields && bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    if (bitfields && !is565 && !is555 && !is888) throw EInvalidGraphic(L"Bitmap image is not valid");
    std::vector<RGBQUAD> colours;
    if (bits <= 8) {
        // A count of zero stands for the full table, 256 colours at 8 bits. A larger count than
        // the depth can index is refused before memory is set aside for it.
        DWORD n = bih.biClrUsed ? bih.biClrUsed : (1u << bits);
        if (n > (1u << bits)) throw EInvalidGraphic(L"Bitmap image is not valid");
        colours.resize(n);
        Stream.ReadBuffer(colours.data(), static_cast<int32_t>(n * sizeof(RGBQUAD)));
    }
    // The offset counts from the start of the file header, which need not be the start of the
    // stream. Zero is taken to mean that the pixels follow directly.
    if (fh.bfOffBits != 0) Stream.SetPosition(start + fh.bfOffBits);
    const int width = bih.biWidth;
    const int height = std::abs(bih.biHeight);
    const int64_t size = StrideOf(width, bits) * height;
    // Compared with what the stream still holds before the section is made, so a short file
    // claiming huge dimensions fails without a large allocation.
    if (size > Stream.Remaining()) throw EInvalidGraphic(L"Bitmap image is not valid");
    Section s;
    MakeSection(s, width, height, bits, is565, bih.biHeight < 0, colours);
    Stream.ReadBuffer(s.Bits, static_cast<int32_t>(size));
    Install(std::move(s));
    pixelFormat_ = FormatOfBits(bits, is565);
    palette_.Reset();
    Changed(this);
}

void TBitmap::SaveToStream(rtl::TStream& Stream) {
    if (!section_) return;
    std::vector<RGBQUAD> colours;
    if (bitCount_ <= 8) {
        colours.resize(size_t(1) << bitCount_);
        GetDIBColorTable(TSectionDC(*this).Get(), 0, static_cast<UINT>(colours.size()), colours.data());
    }
    // Bytes between the header and the pixels: 12 for the 5-6-5 masks, 1024 for 256 colours, none
    // at 24 bits. The pixels of an 8-bit image thus start at 14 + 40 + 1024 = 1078.
    const DWORD extra = static_cast<DWORD>(bitfields565_ ? sizeof kMask565 : colours.size() * sizeof(RGBQUAD));
    const DWORD imageSize = static_cast<DWORD>(Stride()) * height_;
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + extra;
    fh.bfSize = fh.bfOffBits + imageSize;
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = width_;
    // The sign records the row direction, so the rows can be written just as they lie in memory.
    bih.biHeight = topDown_ ? -height_ : height_;
    bih.biPlanes = 1;
    bih.biBitCount = static_cast<WORD>(bitCount_);
    bih.biCompression = bitfields565_ ? BI_BITFIELDS : BI_RGB;
    bih.biSizeImage = imageSize;
    if (bitCount_ <= 8) bih.biClrUsed = static_cast<DWORD>(colours.size());
    Stream.WriteBuffer(&fh, sizeof fh);
    Stream.WriteBuffer(&bih, sizeof bih);
    if (bitfields565_)
        Stream.WriteBuffer(kMask565, sizeof kMask565);
    else if (!colours.empty())
        Stream.WriteBuffer(colours.data(), static_cast<int32_t>(extra));
    GdiFlush();
    canvas_.FreeContext();
    Stream.WriteBuffer(bits_, static_cast<int32_t>(imageSize));
}

void TBitmap::LoadFromClipboardFormat(uint16_t AFormat, HANDLE AData, HPALETTE APalette) {
    if (AFormat != CF_BITMAP || !AData) throw EInvalidGraphic(L"Unsupported clipboard format");
    BITMAP bm{};
    if (!GetObjectW(AData, sizeof bm, &bm)) throw EInvalidGraphic(L"Invalid bitmap handle");
    // A copy: the clipboard keeps its own handle.
    rtl::UniqueBitmap copy(static_cast<HBITMAP>(CopyImage(AData, IMAGE_BITMAP, 0, 0, 0)));
    if (!copy) throw rtl::EOutOfResources(L"Out of system resources");
    // SetHandle takes over the copy and sets pixel format and depth, so the depth test for the
    // palette has to come after it.
    SetHandle(copy.Release());
    if (APalette && bitCount_ <= 8) SetPalette(CopyPaletteHandle(APalette));
}

void TBitmap::SaveToClipboardFormat(uint16_t& AFormat, HANDLE& AData, HPALETTE& APalette) {
    AFormat = CF_BITMAP;
    AData = nullptr;
    APalette = nullptr;
    if (!section_) return;
    TScreenDC screen;
    rtl::UniqueBitmap ddb(CreateCompatibleBitmap(screen.Get(), width_, height_));
    if (!ddb) throw rtl::EOutOfResources(L"Out of system resources");
    {
        TMemoryDC target(ddb.Get());
        BitBlt(target.Get(), 0, 0, width_, height_, TSectionDC(*this).Get(), 0, 0, SRCCOPY);
    }
    if (bitCount_ <= 8) APalette = CopyPaletteHandle(Palette());
    AData = ddb.Release();
}

void TBitmap::Draw(TCanvas& ACanvas, const RECT& Rect) {
    if (!section_) return;
    // Asked for before the section is selected below. If ACanvas is this bitmap's own canvas, its
    // context must take the section first; TSectionDC then uses that same context as the source.
    HDC dst = ACanvas.Handle();
    // Drawn whole, the bitmap's drawing is over: its canvas gives its context back (a bitmap drawn onto
    // itself keeps it for this drawing).
    rtl::ScopeExit release([&] {
        if (&ACanvas != &canvas_) canvas_.FreeContext();
    });
    const TSectionDC source(*this);
    HDC src = source.Get();
    const int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
    if (bitCount_ == 32 && alphaFormat_ != afIgnored) {
        // Defined alpha is drawn as the pixels stand: whoever fills such a bitmap puts premultiplied
        // colours in it (a picture assigned to it is drawn over transparent black).
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        if (const auto blendCall = imageLibrary.Proc<decltype(&::AlphaBlend)>("AlphaBlend"))
            blendCall(dst, Rect.left, Rect.top, w, h, src, 0, 0, width_, height_, blend);
        return;
    }
    if (Transparent()) {
        // If the entry point cannot be had, nothing is drawn; there is no fall back to an opaque
        // copy.
        if (const auto transparentCall = imageLibrary.Proc<decltype(&::TransparentBlt)>("TransparentBlt"))
            transparentCall(dst, Rect.left, Rect.top, w, h, src, 0, 0, width_, height_, ColorToRGB(TransparentColor()));
        return;
    }
    // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining them, which
    // would distort colours. The mode belongs to the destination context, so the former one is put
    // back.
    int oldMode = SetStretchBltMode(dst, COLORONCOLOR);
    StretchBlt(dst, Rect.left, Rect.top, w, h, src, 0, 0, width_, height_, ACanvas.CopyMode);
    SetStretchBltMode(dst, oldMode);
}

}  // namespace vcl
