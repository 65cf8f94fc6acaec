/*
 * Renders a button's face for one combination of states at a time and manages the glyph on it.
 * NeedPictureHandler picks the themed or the classic painter, and both end in PaintContent, which
 * places glyph and text by CalcLayout. Glyph variants are built on first use and emptied by
 * GlyphChanged; changes of look clear the finished pictures. Theme data is tied to the window:
 * opened after its creation, released on WM_DESTROY. The action link compares pixels to tell a
 * glyph taken from the action's image list from one of the button's own.
 */
#include "localisation/controls/RQButton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "localisation/drawing/uRQGradient.h"
#include "localisation/drawing/uRQUxTheme.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Forms.h"

namespace {

namespace ux = uRQUxTheme;

constexpr wchar_t kEllipsis = L'\u2026';
constexpr int kThemePart = 1;
// Theme state ids by button type and GetThemeState's index.
constexpr int kThemeStateIds[2][8] = {
    {3, 4, 2, 3, 1, 3, 5, 5},  // "BUTTON", push button part
    {5, 4, 2, 6, 1, 3, 1, 1},  // "TOOLBAR", button part
};

// Leading and trailing characters up to the space are dropped.
std::wstring Trim(const std::wstring& s) {
    // The second loop stops at b, so a string of nothing but spaces and control characters gives
    // an empty result.
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= L' ') ++b;
    while (e > b && s[e - 1] <= L' ') --e;
    return s.substr(b, e - b);
}

// The text as the text drawing shows it: a single "&" marks the next character and is not shown,
// "&&" shows one "&", a lone "&" at the very end shows as a space.
std::wstring Shown(const std::wstring& s) {
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != L'&') {
            out += s[i];
        } else if (i + 1 == s.size()) {
            out += L' ';
        } else if (s[i + 1] == L'&') {
            out += L'&';
            // The second "&" is consumed here, or it would be taken for a marker of its own:
            // "&&&x" shows as "&x".
            ++i;
        }
    }
    return out;
}

// Widths are taken from the shown form, while the lines themselves keep their "&" markers for the
// drawing call.
int Measure(vcl::TCanvas& c, const std::wstring& s) { return c.TextWidth(Shown(s)); }

// Greedy wrapping: words are cut off the end until the rest fits. With room for "one two", the
// text "one two three" gives that line and leaves "three". A single word wider than the width
// stays whole here; CalcLayout shortens it later.
std::vector<std::wstring> WrapLines(vcl::TCanvas& c, std::wstring rest, int width) {
    std::vector<std::wstring> lines;
    while (!rest.empty()) {
        if (Measure(c, rest) <= width) {
            lines.push_back(rest);
            break;
        }
        std::wstring candidate = rest;
        while (Measure(c, candidate) > width) {
            const size_t space = candidate.rfind(L' ');
            if (space == std::wstring::npos) break;
            candidate.erase(space);
        }
        lines.push_back(candidate);
        // The extra character is the space at the break. It also makes every pass consume
        // something, so the loop ends even when the candidate is empty.
        rest.erase(0, std::min(rest.size(), candidate.size() + 1));
    }
    return lines;
}

// A line break at the very end adds no empty line: "a\r\nb\r\n" gives two lines. For the last
// piece start moves past the end, which finishes the loop.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        lines.push_back(Trim(text.substr(start, end - start)));
        start = end + 2;
    }
    return lines;
}

// Several lines of text are aligned towards the glyph: flush left after a left glyph, flush right
// before a right one, centred above or below it.
UINT TextFlags(TButtonLayout aLayout) {
    switch (aLayout) {
        case blGlyphLeft: return DT_LEFT | DT_VCENTER;
        case blGlyphRight: return DT_RIGHT | DT_VCENTER;
        case blGlyphTop: return DT_CENTER | DT_TOP;
        default: return DT_CENTER | DT_BOTTOM;
    }
}

int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }

// Blue, green, red of a premultiplied pixel back to straight colour; never past 255, so a pixel whose
// colour exceeds its alpha cannot wrap.
unsigned Straight(unsigned aChannel, unsigned aAlpha) { return std::min(255u, aChannel * 255u / aAlpha); }

// Expects 32-bit pixels, four bytes each with alpha last. Fully transparent pixels are skipped,
// which also keeps Straight from dividing by zero.
template <typename F>
void ForEachPixel(vcl::TBitmap& aImage, F aChange) {
    for (int y = 0; y < aImage.Height(); ++y) {
        auto* p = static_cast<uint8_t*>(aImage.ScanLine(y));
        for (int x = 0; x < aImage.Width(); ++x, p += 4)
            if (p[3] > 0) aChange(p);
    }
}

}  // namespace

TRQButton::TRQButton(vcl::TComponent* AOwner)
    : TRQPictureButton(AOwner),
      theGlyph(std::make_unique<vcl::TPicture>()),
      theDisabledGlyph(std::make_unique<vcl::TBitmap>()),
      theActiveGlyph(std::make_unique<vcl::TBitmap>()),
      theInActiveGlyph(std::make_unique<vcl::TBitmap>()) {
    ControlStyle |= vcl::csSetCaption | vcl::csOpaque | vcl::csReplicatable;
    // From here on a change of the glyph runs GlyphChanged, which empties the three derived
    // bitmaps, so those must exist already.
    theGlyph->OnChange = rtl::MakeMethod<&TRQButton::GlyphChanged>(this);
    SetBounds(Left(), Top(), 75, 25);
    OnNeedPicture = rtl::MakeMethod<&TRQButton::NeedPictureHandler>(this);
}

TRQButton::~TRQButton() = default;

// A message found in the map does not reach the base class by itself; each handler listed passes
// it on.
void TRQButton::Dispatch(vcl::TMessage& Message) {
    static constexpr vcl::TMessageEntry<TRQButton> map[] = {
        {vcl::CM_TEXTCHANGED, &TRQButton::CMTextChanged},
        {vcl::CM_FONTCHANGED, &TRQButton::CMFontOrColorChanged},
        {vcl::CM_COLORCHANGED, &TRQButton::CMFontOrColorChanged},
        {vcl::CM_SYSCOLORCHANGE, &TRQButton::CMSysColorChange},
        {WM_SYSCOLORCHANGE, &TRQButton::CMSysColorChange},
        {WM_SIZE, &TRQButton::WMSize},
        {WM_THEMECHANGED, &TRQButton::WMThemeChanged},
        {WM_DESTROY, &TRQButton::WMDestroy},
    };
    if (!vcl::DispatchMap(map, this, Message)) TRQPictureButton::Dispatch(Message);
}

void TRQButton::Loaded() {
    TRQPictureButton::Loaded();
    // NeedPictureHandler draws nothing while loading, so pictures asked for in that time are
    // dropped and made again with the loaded properties.
    ClearAllPictures();
}

void TRQButton::CreateWnd() {
    TRQPictureButton::CreateWnd();
    // Theme data is opened for a window handle, so each newly created window needs its own.
    UpdateTheme();
}

void TRQButton::Click() {
    // A click the base refuses must not end a modal form either.
    if (!CanClickNow()) return;
    if (vcl::TForm* form = vcl::GetParentForm(this)) form->SetModalResult(theModalResult);
    TRQPictureButton::Click();
}

void TRQButton::SetButtonType(TRQButtonType Value) {
    if (Value == theButtonType) return;
    theButtonType = Value;
    // The theme class depends on the button type, so the data is reopened before the faces are
    // rendered again.
    UpdateTheme();
    ClearAllPictures();
}

void TRQButton::SetNumGlyphs(int Value) {
    // Clamped before the comparison, so asking for 9 when there are already 4 changes nothing.
    Value = std::clamp(Value, 1, 4);
    if (Value == theNumGlyphs) return;
    theNumGlyphs = Value;
    CellsChanged();
    ClearAllPictures();
}

// Messages ------------------------------------------------------------------------------------------------

void TRQButton::CMTextChanged(vcl::TMessage& Message) {
    TRQPictureButton::Dispatch(Message);
    if (HandleAllocated()) ClearAllPictures();
}

// The face is filled with Color, so a new colour renders it again as a new font does.
void TRQButton::CMFontOrColorChanged(vcl::TMessage& Message) {
    TRQPictureButton::Dispatch(Message);
    ClearAllPictures();
}

void TRQButton::CMSysColorChange(vcl::TMessage& Message) {
    TRQPictureButton::Dispatch(Message);
    // The derived glyph images are dropped along with the faces; CellsChanged does it without
    // counting the cells again.
    CellsChanged();
    ClearAllPictures();
}

void TRQButton::WMSize(vcl::TMessage& Message) {
    TRQPictureButton::Dispatch(Message);
    // Faces are rendered at the exact size of the control, so none survives a resize.
    if (!IsDestroying()) ClearAllPictures();
}

void TRQButton::WMDestroy(vcl::TMessage& Message) {
    // The theme data is the window's: it goes with it, while the theme library is surely still there.
    theTheme.Reset();
    TRQPictureButton::Dispatch(Message);
}

void TRQButton::WMThemeChanged(vcl::TMessage& Message) {
    if (ux::ThemesInUse()) UpdateTheme();
    TRQPictureButton::Dispatch(Message);
}

// Theme ---------------------------------------------------------------------------------------------------

void TRQButton::UpdateTheme() {
    // Without a window nothing is opened; CreateWnd calls again once there is a handle. theTheme
    // can also stay empty afterwards, so its users test it.
    if (!HandleAllocated()) return;
    theTheme.Reset();
    theTheme = ux::OpenTheme(Handle(), theButtonType == btPushButton ? L"BUTTON" : L"TOOLBAR");
}

// Gives the column of kThemeStateIds; the order of the tests is the precedence. Disabled beats
// everything, pressed beats down, focus counts only when nothing before it applies. A button that
// is down and hovered gives 3, which is state 3 for a push button and 6 for a tool button. Pressed
// but not down gives 2, the same as hovered.
int TRQButton::GetThemeState(const TRQPictureState& s) {
    if (!s.aEnabled) return 1;
    if (s.aPressed) return s.aDown ? 5 : 2;
    if (s.aDown) return s.aHovered ? 3 : 0;
    if (s.aHovered) return 2;
    if (s.aFocused) return 6;
    if (s.aActive) return 7;
    return 4;
}

HRGN TRQButton::GetPictureRegion(const TRQPictureState& aState) {
    // A null result means there is no themed shape: themes are off, no data is open, or the theme
    // function is not available. A failed call below gives the same.
    if (!ux::ThemesInUse() || !theTheme || !ux::GetThemeBackgroundRegion) return nullptr;
    RECT r = ClientRect();
    HRGN region = nullptr;
    const int id = kThemeStateIds[theButtonType][GetThemeState(aState)];
    vcl::TControlCanvas::TMeasureScope measure(Canvas());
    if (FAILED(ux::GetThemeBackgroundRegion(theTheme.Get(), Canvas().Handle(), kThemePart, id, &r, &region)))
        return nullptr;
    return region;
}

// Faces ---------------------------------------------------------------------------------------------------

void TRQButton::NeedPicture() {
    // A face with the parent's background in it fits only the place where it was rendered. The
    // position is compared in screen coordinates, so moving the whole form counts as a move too.
    if (theRebuildOnMove && HandleAllocated()) {
        const POINT p = ClientToScreen(POINT{0, 0});
        if (p.x != theLastScreenPos.x || p.y != theLastScreenPos.y) {
            theLastScreenPos = p;
            ClearAllPictures();
        }
    }
    // Called after the clearing, so the base class does not go on with a picture from the old
    // position.
    TRQPictureButton::NeedPicture();
}

void TRQButton::NeedPictureHandler(rtl::TPersistent*, vcl::TPicture* aPicture, bool aDown, bool aPressed,
                                   bool aHovered, bool aFocused, bool aActive, bool aEnabled) {
    if (IsLoading() || IsDestroying()) return;
    const TRQPictureState s{aDown, aPressed, aHovered, aFocused, aActive, aEnabled};
    if (ux::ThemesInUse())
        PaintThemed(*aPicture, s);
    else
        PaintClassic(*aPicture, s);
}

void TRQButton::PaintClassic(vcl::TPicture& aPicture, const TRQPictureState& s) {
    // A classic face contains nothing of the parent, so it stays valid wherever the button moves.
    theRebuildOnMove = false;
    vcl::TBitmap face;
    face.SetSize(Width(), Height());
    vcl::TCanvas& c = face.Canvas();
    c.Font() = Font();
    HDC dc = c.Handle();
    RECT r{0, 0, Width(), Height()};
    const bool lit = s.aDown || s.aPressed || s.aHovered;
    if (!theFlat) {
        // DFCS_ADJUSTRECT shrinks r to the inside of the frame; otherwise the fill below would
        // paint over it.
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (s.aDown ? DFCS_PUSHED : 0));
    } else if (lit) {
        DrawEdge(dc, &r, s.aDown ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        // DrawEdge leaves r as it is without BF_ADJUST, so the one-pixel edge is taken off by
        // hand.
        InflateRect(&r, -1, -1);
    }
    c.Brush().Style = vcl::bsSolid;
    // Down is tested first, so a button that is both down and hovered gets the factor 0.95, not
    // 1.05.
    if (s.aDown)
        c.Brush().Color = TRQGradient::MulColor(Color(), 0.95L, 0.95L, 0.95L);
    else if (s.aPressed || s.aHovered)
        c.Brush().Color = TRQGradient::MulColor(Color(), 1.05L, 1.05L, 1.05L);
    else
        c.Brush().Color = Color();
    c.FillRect(r);
    // Keeps the content of a flat button from jumping when it lights up: lit, r has already lost 1
    // for the edge and loses 2 more; unlit, it loses 3 at once.
    const int inset = !theFlat ? 1 : lit ? 2 : 3;
    InflateRect(&r, -inset, -inset);
    // The state id 0 is a filler: it is read only for themed text.
    PaintContent(face, r, s, false, 0);
    aPicture.Assign(&face);
}

void TRQButton::PaintThemed(vcl::TPicture& aPicture, const TRQPictureState& s) {
    // Themes may have come into use after the window was created, so opening is tried once more
    // before giving up.
    if (!theTheme) UpdateTheme();
    if (!theTheme) {
        // No theme data for the class: the classic face rather than an empty one.
        PaintClassic(aPicture, s);
        return;
    }
    vcl::TBitmap face;
    face.SetSize(Width(), Height());
    vcl::TCanvas& c = face.Canvas();
    c.Font() = Font();
    HDC dc = c.Handle();
    const int id = kThemeStateIds[theButtonType][GetThemeState(s)];
    RECT r{0, 0, Width(), Height()};
    // Preset to the whole face, so the content still has a usable rectangle if the theme call does
    // not fill it in.
    RECT content = r;
    ux::GetThemeBackgroundContentRect(theTheme.Get(), dc, kThemePart, id, &r, &content);
    if (ux::IsThemeBackgroundPartiallyTransparent(theTheme.Get(), kThemePart, id)) {
        // The parent shows through: its background under the button, copied once into the face.
        theRebuildOnMove = true;
        vcl::TWindowDC window(Handle());
        rtl::UniqueBitmap back(CreateCompatibleBitmap(window.Get(), Width(), Height()));
        if (!back) throw rtl::EOutOfResources(L"Out of system resources");
        vcl::TMemoryDC memory(back.Get(), window.Get());
        ux::DrawThemeParentBackground(Handle(), memory.Get(), nullptr);
        BitBlt(dc, 0, 0, Width(), Height(), memory.Get(), 0, 0, SRCCOPY);
    } else {
        theRebuildOnMove = false;
    }
    // Drawn after the parent's background, which must show through the transparent parts of the
    // theme's image.
    ux::DrawThemeBackground(theTheme.Get(), dc, kThemePart, id, &r, nullptr);
    if (theButtonType == btToolButton) InflateRect(&content, -3, -3);
    PaintContent(face, content, s, true, id);
    aPicture.Assign(&face);
}

void TRQButton::PaintContent(vcl::TBitmap& aFace, RECT aContent, const TRQPictureState& s, bool aThemedText,
                             int aStateId) {
    vcl::TCanvas& c = aFace.Canvas();
    HDC dc = c.Handle();
    SetTextColor(dc, RGB(0, 0, 0));
    if (s.aFocused) DrawFocusRect(dc, &aContent);
    // The margin is taken off after the focus rectangle is drawn, so it separates that rectangle
    // from glyph and text.
    InflateRect(&aContent, -theMargin, -theMargin);
    RECT glyph{}, text{};
    std::wstring lines;
    CalcLayout(c, aContent, glyph, text, lines);
    c.Brush().Style = vcl::bsClear;
    // Stretching into a small button can leave the glyph without any width or height; then nothing
    // is drawn for it.
    if (RectWidth(glyph) > 0 && RectHeight(glyph) > 0) {
        vcl::TBitmap& image = GlyphImage(s);
        c.StretchDraw(glyph, image);
    }
    std::wstring shown;
    // CalcLayout ends every line with a break. Here the breaks are put only between lines, so that
    // bottom-aligned text is not pushed up by an empty last line.
    for (const std::wstring& line : SplitLines(lines)) {
        if (!shown.empty()) shown += L"\r\n";
        shown += line;
    }
    const UINT flags = TextFlags(theLayout);
    c.Font() = Font();
    // A disabled tool button gets the embossed text below even when themed; a push button leaves
    // its disabled look to the theme.
    if (aThemedText && (theButtonType == btPushButton || s.aEnabled)) {
        // Measuring selects the canvas's font, which the theme's text drawing uses.
        c.TextWidth(L"");
        ux::DrawThemeText(theTheme.Get(), dc, kThemePart, aStateId, shown.c_str(), -1, flags, 0, &text);
    } else if (s.aEnabled) {
        c.DrawText(shown, text, flags);
    } else {
        // The highlight copy, one pixel right and down, goes first, so that the shadow-coloured
        // text lies on top of it.
        RECT embossed = text;
        OffsetRect(&embossed, 1, 1);
        c.Font().Color = vcl::clBtnHighlight;
        c.DrawText(shown, embossed, flags);
        c.Font().Color = vcl::clBtnShadow;
        c.DrawText(shown, text, flags);
    }
}

// Layout --------------------------------------------------------------------------------------------------

void TRQButton::CalcLayout(vcl::TCanvas& aCanvas, const RECT& aRect, RECT& G, RECT& T, std::wstring& aText) {
    // Works from 0,0 at first: divides the room between glyph and text, fits the lines into the
    // text's share, then shrinks T to what the lines really need. Only then are the two placed
    // beside or above each other, and finally moved together by alignment and the origin of aRect.
    const int W = RectWidth(aRect), H = RectHeight(aRect);
    const std::wstring text = Trim(Caption());
    const bool hasGlyph = theGlyphWidth != 0 && theGlyphHeight != 0;
    // Spacing counts only between two things; with just a glyph or just text it would shift the
    // centring.
    const int S = !text.empty() && hasGlyph ? theSpacing : 0;
    const bool sideways = theLayout == blGlyphLeft || theLayout == blGlyphRight;
    if (!hasGlyph) {
        G = {0, 0, 0, 0};
        T = {0, 0, W, H};
    } else if (theStretchGlyph) {
        G = {0, 0, W, H};
        if (sideways) {
            // The glyph takes the full height and keeps its proportions: a 32 x 16 cell in a
            // height of 20 becomes 40 wide. The text gets what is left, which may be negative.
            G.right = static_cast<int>(std::nearbyint(static_cast<double>(theGlyphWidth) * H / theGlyphHeight));
            T = {0, 0, W - G.right - S, H};
        } else {
            G.bottom = static_cast<int>(std::nearbyint(static_cast<double>(theGlyphHeight) * W / theGlyphWidth));
            T = {0, 0, W, H - G.bottom - S};
        }
    } else {
        G = {0, 0, theGlyphWidth, theGlyphHeight};
        T = sideways ? RECT{0, 0, W - G.right - S, H} : RECT{0, 0, W, H - G.bottom - S};
    }
    aCanvas.Font() = Font();
    const int availWidth = T.right, availHeight = T.bottom;
    std::vector<std::wstring> lines;
    if (!text.empty()) {
        if (theWordWrap)
            lines = WrapLines(aCanvas, text, availWidth);
        else
            lines.push_back(text);
    }
    // One height is used for every line, so the count of lines alone decides what fits.
    const int lineHeight = aCanvas.TextHeight(L"A");
    bool dropped = false;
    // Lines that do not fit are dropped from the end. Five lines of 13 in a height of 40 become
    // three (39), and the third gets the ellipsis. If not even one fits, no text is left.
    while (!lines.empty() && static_cast<int>(lines.size()) * lineHeight > availHeight) {
        lines.pop_back();
        dropped = true;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        std::wstring& line = lines[i];
        const bool ellipsis = dropped && i + 1 == lines.size();
        // The last line after a drop is measured with its ellipsis, since it gets one even if it
        // fits by itself. With no room at all, a line shrinks to the bare ellipsis.
        if (Measure(aCanvas, ellipsis ? line + kEllipsis : line) > availWidth) {
            while (!line.empty() && Measure(aCanvas, line + kEllipsis) > availWidth) line.pop_back();
            line += kEllipsis;
        } else if (ellipsis) {
            line += kEllipsis;
        }
    }
    int tw = 0;
    for (const std::wstring& line : lines) tw = std::max(tw, Measure(aCanvas, line));
    const int th = static_cast<int>(lines.size()) * lineHeight;
    // From here T is the size of the text, no longer the room it was offered.
    T.right = T.left + tw;
    T.bottom = T.top + th;
    aText.clear();
    for (const std::wstring& line : lines) aText += line + L"\r\n";

    const int gw = RectWidth(G), gh = RectHeight(G);
    int totalWidth, totalHeight;
    if (sideways) {
        totalWidth = gw + S + tw;
        totalHeight = std::max(th, gh);
        // With a glyph of 16, spacing 4 and text of 50, the total is 70: a left glyph puts the
        // text at 20, a right glyph stands at 54 with the text at 0. The lower of the two is
        // centred against the higher.
        if (theLayout == blGlyphLeft) {
            OffsetRect(&G, 0, (totalHeight - gh) / 2);
            OffsetRect(&T, gw + S, (totalHeight - th) / 2);
        } else {
            OffsetRect(&G, totalWidth - gw, (totalHeight - gh) / 2);
            OffsetRect(&T, G.left - S - tw, (totalHeight - th) / 2);
        }
    } else {
        totalWidth = std::max(tw, gw);
        totalHeight = gh + S + th;
        if (theLayout == blGlyphTop) {
            OffsetRect(&G, (totalWidth - gw) / 2, 0);
            OffsetRect(&T, (totalWidth - tw) / 2, gh + S);
        } else {
            OffsetRect(&G, (totalWidth - gw) / 2, totalHeight - gh);
            OffsetRect(&T, (totalWidth - tw) / 2, G.top - S - th);
        }
    }
    // Content larger than the room gives a negative offset, so centred content overhangs on both
    // sides.
    const int dy = theVerticalAlignment == vjCenter ? (H - totalHeight) / 2
                   : theVerticalAlignment == vjBottom ? H - totalHeight
                                                      : 0;
    const int dx = theHorizontalAlignment == hjCenter ? (W - totalWidth) / 2
                   : theHorizontalAlignment == hjRight ? W - totalWidth
                                                       : 0;
    OffsetRect(&G, aRect.left + dx, aRect.top + dy);
    OffsetRect(&T, aRect.left + dx, aRect.top + dy);
}

// Glyph ---------------------------------------------------------------------------------------------------

bool TRQButton::GlyphIsEmpty() const {
    // Also guards GlyphChanged, which divides by the graphic's height.
    const vcl::TGraphic* g = theGlyph->Graphic();
    return !g || g->Empty() || g->Width() == 0 || g->Height() == 0;
}

void TRQButton::GlyphChanged(rtl::TPersistent*) {
    vcl::TGraphic* g = theGlyph->Graphic();
    // Emptied rather than rebuilt: GlyphImage takes an empty bitmap as the sign to build it at the
    // next use.
    theDisabledGlyph->Assign(nullptr);
    theActiveGlyph->Assign(nullptr);
    theInActiveGlyph->Assign(nullptr);
    if (GlyphIsEmpty()) {
        // A size of zero stands for "no glyph" in CalcLayout and GlyphImage.
        theGlyphWidth = theGlyphHeight = 0;
    } else {
        // Takes the strip to consist of square cells: 64 x 16 gives 4, and 16 x 32 gives 0, raised
        // to 1. While loading, the count is left alone so that a loaded value is not overwritten.
        if (theCanCalcNumGlyph && !IsLoading()) theNumGlyphs = std::clamp(g->Width() / g->Height(), 1, 4);
        theGlyphWidth = g->Width() / std::max(theNumGlyphs, 1);
        theGlyphHeight = g->Height();
    }
    ClearAllPictures();
}

// Computes the cells again with the count as it stands. Counting is switched off meanwhile, or
// GlyphChanged would replace the number just set; the flag comes back even if an exception leaves
// the method.
void TRQButton::CellsChanged() {
    rtl::ScopeExit restore([this, saved = theCanCalcNumGlyph] { theCanCalcNumGlyph = saved; });
    theCanCalcNumGlyph = false;
    GlyphChanged(nullptr);
}

// Copies one cell of the strip: aX shifts the strip left until the wanted cell lies at 0, and the
// bitmap's size cuts off the others. With cells 16 wide, -32 brings up the third.
void TRQButton::DrawStrip(vcl::TBitmap& aImage, int aX) {
    aImage.Assign(nullptr);
    aImage.SetPixelFormat(vcl::pf32bit);
    // The strip is blended onto transparent black, which leaves premultiplied pixels; marked so, they
    // are drawn as they are.
    aImage.SetAlphaFormat(vcl::afPremultiplied);
    aImage.SetSize(theGlyphWidth, theGlyphHeight);
    if (vcl::TGraphic* g = theGlyph->Graphic()) aImage.Canvas().Draw(aX, 0, *g);
    // GDI may still hold the drawing in its batch, and the callers go on to read the pixels
    // directly.
    GdiFlush();
}

void TRQButton::BuildActive() { DrawStrip(*theActiveGlyph, 0); }

void TRQButton::BuildInactive() {
    // The third cell is the inactive image. With fewer cells it is made from the first one at 60
    // percent of its alpha.
    if (theNumGlyphs >= 3) {
        DrawStrip(*theInActiveGlyph, -2 * theGlyphWidth);
        return;
    }
    DrawStrip(*theInActiveGlyph, 0);
    ForEachPixel(*theInActiveGlyph, [](uint8_t* p) {
        const unsigned a = p[3], faded = a * 60 / 100;
        // The colour is made straight, then multiplied by the new alpha, so the pixel stays
        // premultiplied. Alpha 200 with a channel of 100: straight 127, new alpha 120, stored
        // channel 59.
        for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(Straight(p[i], a) * faded / 255);
        p[3] = static_cast<uint8_t>(faded);
    });
}

void TRQButton::BuildDisabled() {
    // The second cell is the disabled image. Without one, the first is turned grey at 30 percent
    // of its alpha.
    if (theNumGlyphs >= 2) {
        DrawStrip(*theDisabledGlyph, -theGlyphWidth);
        return;
    }
    DrawStrip(*theDisabledGlyph, 0);
    ForEachPixel(*theDisabledGlyph, [](uint8_t* p) {
        const unsigned a = p[3];
        const double b = Straight(p[0], a), g = Straight(p[1], a), r = Straight(p[2], a);
        // The weights apply to straight colours, hence the conversion before. Opaque pure red
        // gives grey 76 and alpha 76, stored as 22 in each channel.
        const auto grey = static_cast<unsigned>(std::nearbyint(0.2989 * r + 0.587 * g + 0.114 * b));
        const unsigned faded = a * 30 / 100;
        const auto v = static_cast<uint8_t>(std::min(255u, grey) * faded / 255);
        p[0] = p[1] = p[2] = v;
        p[3] = static_cast<uint8_t>(faded);
    });
}

// Builds the variant on first use and returns a bitmap the button keeps owning. Only enabled,
// focused and hovered matter here; down and pressed do not change the glyph. Without a glyph the
// bitmap returned is empty.
vcl::TBitmap& TRQButton::GlyphImage(const TRQPictureState& s) {
    const bool noCells = theGlyphWidth == 0 || theGlyphHeight == 0;
    if (!s.aEnabled) {
        if (theDisabledGlyph->Empty() && !noCells && !IsLoading()) BuildDisabled();
        return *theDisabledGlyph;
    }
    if (s.aFocused || s.aHovered) {
        if (theActiveGlyph->Empty() && !noCells && !IsLoading()) BuildActive();
        return *theActiveGlyph;
    }
    if (theInActiveGlyph->Empty() && !noCells) BuildInactive();
    return *theInActiveGlyph;
}

// Glyph from the action -----------------------------------------------------------------------------------

void DrawImageListImage(vcl::TBitmap& aBitmap, vcl::TCustomImageList& aImages, int aIndex) {
    // Used both to set the glyph and to recognise it later by its bytes, so format, background and
    // drawing must stay the same for both uses.
    aBitmap.SetPixelFormat(vcl::pf32bit);
    aBitmap.SetAlphaFormat(vcl::afPremultiplied);
    aBitmap.SetSize(0, 0);
    aBitmap.SetSize(aImages.Width(), aImages.Height());
    vcl::TCanvas& c = aBitmap.Canvas();
    c.Brush().Style = vcl::bsSolid;
    c.Brush().Color = vcl::clBlack;
    c.FillRect({0, 0, aImages.Width(), aImages.Height()});
    aImages.Draw(c, 0, 0, aIndex);
    GdiFlush();
}

void TRQButton::SetGlyphFromImageList(vcl::TCustomImageList& aImages, int aIndex) {
    vcl::TBitmap image;
    DrawImageListImage(image, aImages, aIndex);
    // The assignment triggers GlyphChanged, which updates the cell size and clears the pictures.
    theGlyph->Assign(&image);
}

// ActionChange, IsGlyphStored and the image handling rely on the link being of this class.
vcl::TControlActionLinkClass TRQButton::GetActionLinkClass() const {
    return &vcl::CreateActionLink<TRQButtonActionLink, vcl::TControlActionLink>;
}

void TRQButton::ActionChange(vcl::TBasicAction* Sender, bool CheckDefaults) {
    TRQPictureButton::ActionChange(Sender, CheckDefaults);
    auto* action = dynamic_cast<vcl::TCustomAction*>(Sender);
    auto* link = dynamic_cast<TRQButtonActionLink*>(ActionLink());
    if (!action || !link) return;
    const int index = action->ImageIndex();
    link->theImageIndex = index;
    // Only the previous action's image makes room; a glyph the button was given of its own stays.
    if (index != -1 && link->theGlyphWasFromImage) theGlyph->Assign(nullptr);
    // With CheckDefaults, a group index the button already has is kept; only 0 is replaced by the
    // action's.
    if (!CheckDefaults || GroupIndex() == 0) SetGroupIndex(action->GroupIndex());
    vcl::TCustomImageList* images = action->Images();
    // Runs after the old action's image was cleared above, so a glyph still present is the
    // button's own and is kept.
    if (GlyphIsEmpty() && images && index >= 0 && index < images->Count()) SetGlyphFromImageList(*images, index);
}

// False only while the button still follows the action's image index and its glyph matches that
// image pixel for pixel; the action can then supply it again.
bool TRQButton::IsGlyphStored() {
    auto* link = dynamic_cast<TRQButtonActionLink*>(ActionLink());
    return !(link && link->IsImageIndexLinked() && link->IsGlyphFromImage(link->ImageIndex()));
}

void TRQButtonActionLink::AssignClient(vcl::TComponent* AClient) {
    vcl::TControlActionLink::AssignClient(AClient);
    theClient = dynamic_cast<TRQButton*>(AClient);
    // A null client fails here too, so the other methods can count on theClient once this has
    // succeeded.
    if (!theClient) throw rtl::EInvalidCast(L"Invalid class typecast");
}

vcl::TCustomImageList* TRQButtonActionLink::Images() const noexcept {
    auto* action = dynamic_cast<vcl::TCustomAction*>(Action());
    return action ? action->Images() : nullptr;
}

void TRQButtonActionLink::SetAction(vcl::TBasicAction* Value) {
    // Asked of the old action's images, before the link moves on.
    theGlyphWasFromImage = !theClient->GlyphIsEmpty() && IsGlyphFromImage(theImageIndex);
    // The index must change only after the test above, which needs the old one to find the image
    // the glyph came from.
    if (auto* action = dynamic_cast<vcl::TContainedAction*>(Value)) theImageIndex = action->ImageIndex();
    vcl::TControlActionLink::SetAction(Value);
}

// Beyond the base's condition, the button must be able to stand both up and down on its own, which
// takes a group and AllowAllUp, and must still agree with the action. Once they differ, SetChecked
// leaves the button alone.
bool TRQButtonActionLink::IsCheckedLinked() {
    return vcl::TControlActionLink::IsCheckedLinked() && theClient->GroupIndex() != 0 && theClient->AllowAllUp() &&
           theClient->Down() == ContainedAction()->Checked();
}

bool TRQButtonActionLink::IsGroupIndexLinked() {
    return vcl::TControlActionLink::IsGroupIndexLinked() && theClient &&
           theClient->GroupIndex() == ContainedAction()->GroupIndex();
}

// theImageIndex is the index the link last took over, so a difference means the two no longer go
// together.
bool TRQButtonActionLink::IsImageIndexLinked() {
    return vcl::TControlActionLink::IsImageIndexLinked() && theImageIndex == ContainedAction()->ImageIndex();
}

void TRQButtonActionLink::SetChecked(bool Value) {
    if (IsCheckedLinked()) theClient->SetDown(Value);
}

void TRQButtonActionLink::SetGroupIndex(int Value) {
    if (IsGroupIndexLinked()) theClient->SetGroupIndex(Value);
}

void TRQButtonActionLink::SetImageIndex(int Value) {
    // A button with its own glyph and no link to the index stays untouched, including the
    // remembered index.
    if (!IsImageIndexLinked() && !theClient->GlyphIsEmpty()) return;
    if (vcl::TCustomImageList* images = Images()) {
        // Asked with the old index, before the glyph or theImageIndex changes; afterwards the
        // answer would be about another image.
        const bool fromImage = IsGlyphFromImage(theImageIndex);
        if (Value < 0 || Value >= images->Count()) {
            // Only the list's image goes; a glyph of the button's own stays.
            if (fromImage) theClient->theGlyph->Assign(nullptr);
        } else if (fromImage || theClient->GlyphIsEmpty()) {
            theClient->SetGlyphFromImageList(*images, Value);
        }
    }
    // Remembered even when there is no image list or the index is out of range, so that the link
    // goes on following the action.
    theImageIndex = Value;
}

// Recognises the image by content, since the glyph carries no note of its origin: the list's image
// is rendered afresh and compared with it. The size test first avoids that work for most other
// glyphs.
bool TRQButtonActionLink::IsGlyphFromImage(int aImageIndex) {
    vcl::TCustomImageList* images = Images();
    if (!images || !theClient) return false;
    auto* glyph = dynamic_cast<vcl::TBitmap*>(theClient->Glyph().Graphic());
    if (!glyph || glyph->Width() != images->Width() || glyph->Height() != images->Height()) return false;
    vcl::TBitmap image;
    DrawImageListImage(image, *images, aImageIndex);
    vcl::TBitmap copy;
    // Converted in a copy, because changing the format of the glyph itself would alter the
    // button's picture.
    copy.Assign(glyph);
    copy.SetPixelFormat(vcl::pf32bit);
    const size_t row = static_cast<size_t>(image.Width()) * 4;
    // Compared row by row through ScanLine, so the order of the rows in memory does not matter.
    // Alpha is compared too, at four bytes per pixel.
    for (int y = 0; y < image.Height(); ++y)
        if (std::memcmp(image.ScanLine(y), copy.ScanLine(y), row) != 0) return false;
    return true;
}
