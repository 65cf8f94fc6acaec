#pragma once
// Graphics: colours, the canvas over a device context, the graphic base class and the bitmap over a DIB section.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DelayedLibrary.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/SysUtils.h"

namespace vcl {

class EInvalidGraphic : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};
class EInvalidGraphicOperation : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// A platform colour: red in the low byte; values with the high byte 0xFF name a system colour.
using TColor = int32_t;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;

// System colours resolved through GetSysColor; every other value is returned as it is.
COLORREF ColorToRGB(TColor Color) noexcept;
// The system's blending and gradient library (msimg32), loaded on first use; the one loader of it.
rtl::TDelayedLibrary& ImageLibrary() noexcept;

class TCanvas;
class TGraphic;

// What a graphic class needs for the picture registry and for form data: its name and a way to make one.
struct TGraphicClassInfo {
    const wchar_t* ClassName;
    std::unique_ptr<TGraphic> (*Create)();
};
using TGraphicClass = const TGraphicClassInfo*;

#define VCL_WIDEN_(x) L##x
#define VCL_WIDEN(x) VCL_WIDEN_(x)
// Declares the class identity of a concrete graphic class (which needs a default constructor).
#define VCL_GRAPHIC_CLASS(Name)                                                                          \
public:                                                                                                  \
    static ::vcl::TGraphicClass StaticClass() noexcept {                                                 \
        static constexpr ::vcl::TGraphicClassInfo info{                                                  \
            VCL_WIDEN(#Name), []() -> std::unique_ptr<::vcl::TGraphic> { return std::make_unique<Name>(); }}; \
        return &info;                                                                                    \
    }                                                                                                    \
    ::vcl::TGraphicClass ClassType() const noexcept override { return StaticClass(); }

// ---------------------------------------------------------------------------------------------------------
// Canvas

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid, bsClear };
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

struct TFont {
    std::wstring Name = L"Tahoma";
    // Character height in pixels, negative as for LOGFONT (8 points at 96 pixels per inch).
    int Height = -11;
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    BYTE Charset = DEFAULT_CHARSET;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// Drawing on a device context it does not own. Pen, brush and font are plain settings; the GDI objects
// are made from them when a drawing call needs them and selected out again when the handle changes.
class TCanvas {
public:
    TCanvas() = default;
    explicit TCanvas(HDC dc) { SetHandle(dc); }
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The device context; a canvas that makes its own context on demand does so here.
    HDC Handle();
    bool HandleAllocated() const noexcept { return dc_ != nullptr; }
    void SetHandle(HDC dc);

    TPen& Pen() noexcept { return pen_; }
    TBrush& Brush() noexcept { return brush_; }
    TFont& Font() noexcept { return font_; }
    DWORD CopyMode = SRCCOPY;

    void FillRect(const RECT& Rect);
    void FrameRect(const RECT& Rect);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    POINT PenPos();
    void TextOut(int X, int Y, const std::wstring& Text);
    void TextRect(const RECT& Rect, int X, int Y, const std::wstring& Text);
    // DrawTextW with its flags (DT_WORDBREAK, DT_END_ELLIPSIS, DT_CALCRECT ...); Rect takes the
    // measured rectangle with DT_CALCRECT. Gives the text's height.
    int DrawText(const std::wstring& Text, RECT& Rect, UINT Flags);
    SIZE TextExtent(const std::wstring& Text);
    int TextWidth(const std::wstring& Text) { return TextExtent(Text).cx; }
    int TextHeight(const std::wstring& Text) { return TextExtent(Text).cy; }
    TColor Pixel(int X, int Y);
    void SetPixel(int X, int Y, TColor Color);

    // The graphic at its own size with its top left at (X, Y).
    void Draw(int X, int Y, TGraphic& Graphic);
    void StretchDraw(const RECT& Rect, TGraphic& Graphic);
    // Copies Source's area into Dest of this canvas with CopyMode, stretching when the sizes differ.
    void CopyRect(const RECT& Dest, TCanvas& Source, const RECT& SourceRect);

protected:
    virtual void CreateHandle() {}

private:
    enum State : uint8_t { sPen = 1, sBrush = 2, sFont = 4 };
    // The device context with the requested objects made and selected.
    HDC Required(uint8_t state);
    void DeselectObjects() noexcept;

    HDC dc_ = nullptr;
    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPen madePen_;
    TBrush madeBrush_;
    TFont madeFont_;
    rtl::UniqueGdiObject penObj_, brushObj_, fontObj_;
    // Declared after the objects, so the context gets its own objects back before ours are deleted.
    std::optional<rtl::ScopedSelect> penSel_, brushSel_, fontSel_;
};

// ---------------------------------------------------------------------------------------------------------
// Graphic base

enum TProgressStage { psStarting, psRunning, psEnding };
using TProgressEvent = rtl::TMethod<void(rtl::TPersistent* Sender, TProgressStage Stage, uint8_t PercentDone,
                                         bool RedrawNow, const RECT& R, const std::wstring& Msg)>;

class TGraphic : public rtl::TPersistent {
    friend class TCanvas;
    friend class TPicture;

public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    virtual TGraphicClass ClassType() const noexcept = 0;
    std::wstring ClassName() const { return ClassType()->ClassName; }

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int Value) = 0;
    virtual void SetHeight(int Value) = 0;
    virtual void SetSize(int AWidth, int AHeight) {
        SetWidth(AWidth);
        SetHeight(AHeight);
    }
    virtual HPALETTE Palette() const { return nullptr; }
    virtual void SetPalette(HPALETTE) {}
    virtual bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool Value);
    virtual bool SupportsPartialTransparency() const { return false; }

    bool Modified() const noexcept { return modified_; }
    void SetModified(bool Value);
    bool PaletteModified = false;

    virtual void LoadFromStream(rtl::TStream& Stream) = 0;
    virtual void SaveToStream(rtl::TStream& Stream) = 0;
    void LoadFromFile(const std::wstring& FileName);
    void SaveToFile(const std::wstring& FileName);
    virtual void LoadFromClipboardFormat(uint16_t AFormat, HANDLE AData, HPALETTE APalette) = 0;
    // The caller owns the data handle and the palette handle it is given.
    virtual void SaveToClipboardFormat(uint16_t& AFormat, HANDLE& AData, HPALETTE& APalette) = 0;

    // True when both are of one class and save the same bytes.
    virtual bool Equals(TGraphic* Graphic);

    rtl::TNotifyEvent OnChange;
    TProgressEvent OnProgress;

protected:
    // Paints the whole graphic stretched into Rect.
    virtual void Draw(TCanvas& ACanvas, const RECT& Rect) = 0;
    // Form data: the bytes after the class name.
    virtual void ReadData(rtl::TStream& Stream) { LoadFromStream(Stream); }
    virtual void WriteData(rtl::TStream& Stream) { SaveToStream(Stream); }
    virtual void Changed(rtl::TPersistent* Sender);
    void Progress(rtl::TPersistent* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                  const RECT& R, const std::wstring& Msg);

private:
    bool transparent_ = false;
    bool modified_ = false;
};

// ---------------------------------------------------------------------------------------------------------
// Bitmap

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TAlphaFormat { afIgnored, afDefined, afPremultiplied };
enum TTransparentMode { tmAuto, tmFixed };

// Bits per pixel of a pixel format (pfDevice: the screen's; 0 for pfCustom).
int PixelFormatBits(TPixelFormat Format);

// The header of a top-down 32-bit device-independent bitmap of Width x Height pixels.
inline BITMAPINFO TopDown32BitInfo(int Width, int Height) noexcept {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = Width;
    bi.bmiHeader.biHeight = -Height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

class TBitmap;

// The canvas of a bitmap: makes its memory device context, with the bitmap selected, on first use, and
// gives it back once the bitmap is read whole (drawn, copied, saved) or changes its section; what the
// bitmap itself needs a context for (its colours, a copy) takes one for that use only.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap& owner) : owner_(owner) {}
    ~TBitmapCanvas() override;
    // Releases the context (the bitmap selected out) before the bitmap changes its section.
    void FreeContext() noexcept;

protected:
    void CreateHandle() override;

private:
    TBitmap& owner_;
    rtl::UniqueDc memDc_;
    std::optional<rtl::ScopedSelect> bitmapSel_;
};

// A bitmap held as a DIB section (bottom-up unless adopted top-down). A bitmap of width or height 0 has no section.
class TBitmap : public TGraphic {
    VCL_GRAPHIC_CLASS(TBitmap)
    friend class TBitmapCanvas;

public:
    TBitmap();
    ~TBitmap() override;

    bool Empty() const override { return width_ == 0 || height_ == 0; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int Value) override { SetSize(Value, height_); }
    void SetHeight(int Value) override { SetSize(width_, Value); }
    // Keeps the content at the top left; new area is zero.
    void SetSize(int AWidth, int AHeight) override;

    TPixelFormat PixelFormat() const noexcept { return pixelFormat_; }
    // Converts the content (through GDI) to the new format.
    void SetPixelFormat(TPixelFormat Value);
    TAlphaFormat AlphaFormat() const noexcept { return alphaFormat_; }
    void SetAlphaFormat(TAlphaFormat Value);

    // Address of row Row (0 is the top row); EInvalidGraphicOperation outside the rows.
    void* ScanLine(int Row);
    TCanvas& Canvas() noexcept { return canvas_; }

    // The section; null when empty.
    HBITMAP Handle() const noexcept { return static_cast<HBITMAP>(section_.Get()); }
    // Takes ownership; a device-dependent bitmap is copied into a section and deleted.
    void SetHandle(HBITMAP Value);
    // Hands the section to the caller; the bitmap becomes empty.
    HBITMAP ReleaseHandle();

    // Palette formats always have a palette (made from the colour table on demand); owned by the bitmap.
    HPALETTE Palette() const override;
    // Takes ownership; palette formats take its entries into their colour table.
    void SetPalette(HPALETTE Value) override;

    TTransparentMode TransparentMode() const noexcept { return transparentMode_; }
    void SetTransparentMode(TTransparentMode Value);
    // tmAuto: the colour of the bottom-left pixel; tmFixed: the colour set.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor Value);
    bool SupportsPartialTransparency() const override {
        return pixelFormat_ == pf32bit && alphaFormat_ != afIgnored;
    }

    void Assign(const rtl::TPersistent* Source) override;
    // Windows bitmap files (BITMAPFILEHEADER, BITMAPINFOHEADER or later, BI_RGB or BI_BITFIELDS).
    void LoadFromStream(rtl::TStream& Stream) override;
    void SaveToStream(rtl::TStream& Stream) override;
    // CF_BITMAP only; the clipboard's handle is copied, not taken.
    void LoadFromClipboardFormat(uint16_t AFormat, HANDLE AData, HPALETTE APalette) override;
    void SaveToClipboardFormat(uint16_t& AFormat, HANDLE& AData, HPALETTE& APalette) override;

protected:
    void Draw(TCanvas& ACanvas, const RECT& Rect) override;

private:
    struct Section;
    class TSectionDC;
    static void MakeSection(Section& s, int width, int height, int bitCount, bool is565, bool topDown,
                            const std::vector<RGBQUAD>& colours);
    void Install(Section&& s);
    void Recreate(int width, int height, TPixelFormat format, bool keepContent);
    void Clear() noexcept;
    int Stride() const noexcept;

    rtl::UniqueGdiObject section_;
    void* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int bitCount_ = 0;
    bool topDown_ = false;
    bool bitfields565_ = false;
    TPixelFormat pixelFormat_ = pfDevice;
    TAlphaFormat alphaFormat_ = afIgnored;
    mutable rtl::UniquePalette palette_;
    TTransparentMode transparentMode_ = tmAuto;
    TColor transparentColor_ = clDefault;
    TBitmapCanvas canvas_;
};

}  // namespace vcl
