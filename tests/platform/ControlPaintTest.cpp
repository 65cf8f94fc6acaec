// What the bevel, the image and the label paint on their form, each against a reference drawn straight
// with GDI.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/VclFixture.h"

namespace {

// Used both for the form and in the expected pixels, where it means that a control painted nothing
// there. It has to differ from the colours the controls draw with, or missing output would pass
// unnoticed.
constexpr COLORREF kBack = RGB(0, 0, 80);

// A 32-bit picture whose pixels are read back as colours.
class TSurface {
public:
    // At reads each pixel as one 32-bit value, so the pixel format set here must stay at 32 bits.
    TSurface(int aWidth, int aHeight) {
        bitmap.SetPixelFormat(vcl::pf32bit);
        bitmap.SetSize(aWidth, aHeight);
    }
    HDC Dc() { return bitmap.Canvas().Handle(); }
    COLORREF At(int aX, int aY) {
        // GDI may hold back drawing calls in a batch. Without the flush, reading the bitmap's
        // memory directly could miss the latest ones.
        GdiFlush();
        const uint32_t p = static_cast<const uint32_t*>(bitmap.ScanLine(aY))[aX];
        // The bitmap keeps blue in the lowest byte, while a COLORREF keeps red there. The form's
        // background is stored as 0x000050 and comes back as RGB(0, 0, 80); the top byte is
        // dropped.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    vcl::TBitmap bitmap;
};

class ControlPaintTest : public VclFixture {
protected:
    void SetUp() override {
        VclFixture::SetUp();
        form = new vcl::TForm(vcl::Application);
        // Without a border the client area equals the bounds, 140 x 100, and the controls'
        // positions are also positions in the rendered picture.
        form->SetBorderStyle(vcl::bsNone);
        form->SetColor(static_cast<vcl::TColor>(kBack));
        form->SetBounds(0, 0, 140, 100);
    }
    // The form's client area as its window paints it: the background, then the windowless children.
    std::unique_ptr<TSurface> Render() {
        // The form is never shown. Both messages are sent straight to its window with the bitmap's
        // device context, so nothing on the screen can affect the picture.
        auto s = std::make_unique<TSurface>(form->ClientWidth(), form->ClientHeight());
        SendMessageW(form->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(s->Dc()), 0);
        SendMessageW(form->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(s->Dc()), PRF_CLIENT);
        return s;
    }
    vcl::TForm* form = nullptr;
};

// Bevel --------------------------------------------------------------------------------------------------

// Which line a pixel of a w x h bevel lies on: 0 none, 1 the first (the shadow of a lowered bevel, the
// highlight of a raised one), 2 the second.
using TLineModel = int (*)(int x, int y, int w, int h);

struct TBevelCase {
    const char* Name;
    vcl::TBevelShape Shape;
    vcl::TBevelStyle Style;
    // Gets a position relative to the bevel along with its size, and answers with a line number
    // instead of a colour, so one model can serve both styles.
    TLineModel Line;
};

class BevelPaintTest : public ControlPaintTest, public testing::WithParamInterface<TBevelCase> {};

TEST_P(BevelPaintTest, DrawsTheShapesLinesInTheStylesColours) {
    const TBevelCase& c = GetParam();
    constexpr int kLeft = 5, kTop = 4, kW = 12, kH = 9;
    auto* bevel = new vcl::TBevel(form);
    bevel->SetParent(form);
    bevel->SetBounds(kLeft, kTop, kW, kH);
    bevel->SetShape(c.Shape);
    bevel->SetStyle(c.Style);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // A raised bevel swaps the two colours and leaves the line numbers as they are.
    const COLORREF first = c.Style == vcl::bsLowered ? shadow : light, second = c.Style == vcl::bsLowered ? light : shadow;
    auto s = Render();
    // Walks the whole form instead of just the bevel, so a line drawn outside its bounds fails
    // too. Form pixel 5, 4 is pixel 0, 0 of the bevel.
    for (int y = 0; y < form->ClientHeight(); ++y)
        for (int x = 0; x < form->ClientWidth(); ++x) {
            const int bx = x - kLeft, by = y - kTop;
            const bool inside = bx >= 0 && bx < kW && by >= 0 && by < kH;
            const int line = inside ? c.Line(bx, by, kW, kH) : 0;
            const COLORREF expected = line == 1 ? first : line == 2 ? second : kBack;
            // An ASSERT stops at the first wrong pixel instead of reporting thousands.
            ASSERT_EQ(s->At(x, y), expected) << "at " << bx << "," << by << " of the bevel";
        }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BevelPaintTest,
    testing::Values(
        TBevelCase{"BoxLowered", vcl::bsBox, vcl::bsLowered,
                   [](int x, int y, int w, int h) { return x == w - 1 || y == h - 1 ? 2 : x == 0 || y == 0 ? 1 : 0; }},
        TBevelCase{"BoxRaised", vcl::bsBox, vcl::bsRaised,
                   [](int x, int y, int w, int h) { return x == w - 1 || y == h - 1 ? 2 : x == 0 || y == 0 ? 1 : 0; }},
        // An etched frame: an outer and an inner ring, each lit from the top left.
        TBevelCase{"Frame", vcl::bsFrame, vcl::bsLowered,
                   [](int x, int y, int w, int h) {
                       // The order of these tests decides the corners. In the 12 x 9 bevel, pixel
                       // 11, 0 lies on both the right and the top edge and counts as right, giving
                       // 2. On the inner ring, 10, 1 likewise goes to the right edge and gives 1.
                       if (x == w - 1 || y == h - 1) return 2;
                       if (x == 0 || y == 0) return 1;
                       if (x == w - 2 || y == h - 2) return 1;
                       if (x == 1 || y == 1) return 2;
                       return 0;
                   }},
        TBevelCase{"TopLine", vcl::bsTopLine, vcl::bsLowered,
                   [](int, int y, int, int) { return y == 0 ? 1 : y == 1 ? 2 : 0; }},
        TBevelCase{"BottomLine", vcl::bsBottomLine, vcl::bsLowered,
                   [](int, int y, int, int h) { return y == h - 2 ? 1 : y == h - 1 ? 2 : 0; }},
        TBevelCase{"LeftLine", vcl::bsLeftLine, vcl::bsLowered,
                   [](int x, int, int, int) { return x == 0 ? 1 : x == 1 ? 2 : 0; }},
        TBevelCase{"RightLineRaised", vcl::bsRightLine, vcl::bsRaised,
                   [](int x, int, int w, int) { return x == w - 2 ? 1 : x == w - 1 ? 2 : 0; }},
        TBevelCase{"Spacer", vcl::bsSpacer, vcl::bsLowered, [](int, int, int, int) { return 0; }}),
    [](const auto& info) { return std::string(info.param.Name); });

// Image --------------------------------------------------------------------------------------------------

struct TImageCase {
    // For a picture of 40 x 20 stretched in proportion, the smaller of 100 / 40 and 80 / 20
    // decides: 2.5, giving 100 x 50. Centring puts it at (80 - 50) / 2 = 15 from the top. The tall
    // 20 x 160 picture shrinks by half to 10 x 80 and starts at (100 - 10) / 2 = 45.
    const char* Name;
    int PictureWidth, PictureHeight;
    bool Center, Stretch, Proportional;
    RECT Expected;  // in the image's 100 x 80 client area
};

class ImagePaintTest : public ControlPaintTest, public testing::WithParamInterface<TImageCase> {};

// Proportional alone only shrinks a picture that does not fit; with Stretch it also enlarges one.
TEST_P(ImagePaintTest, DrawsThePictureWhereItsSettingsPlaceIt) {
    const TImageCase& c = GetParam();
    constexpr int kLeft = 20, kTop = 10;
    constexpr COLORREF kGreen = RGB(0, 200, 0);
    auto* image = new vcl::TImage(form);
    image->SetParent(form);
    image->SetBounds(kLeft, kTop, 100, 80);
    vcl::TBitmap picture;
    picture.SetPixelFormat(vcl::pf24bit);
    picture.SetSize(c.PictureWidth, c.PictureHeight);
    // One solid colour is enough: scaling leaves it unchanged, so a pixel tells only whether the
    // picture covers it.
    picture.Canvas().Brush().Color = static_cast<vcl::TColor>(kGreen);
    picture.Canvas().FillRect(RECT{0, 0, c.PictureWidth, c.PictureHeight});
    image->Picture().Assign(&picture);
    image->SetCenter(c.Center);
    image->SetStretch(c.Stretch);
    image->SetProportional(c.Proportional);
    // The computed rectangle is checked apart from the pixels, which shows whether a failure lies
    // in the placement or in the painting.
    const RECT r = image->DestRect();
    EXPECT_TRUE(EqualRect(&r, &c.Expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    auto s = Render();
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            // The right and bottom edges are exclusive, as usual for a RECT: a picture 40 wide
            // covers columns 0 to 39.
            const bool inside = x >= c.Expected.left && x < c.Expected.right && y >= c.Expected.top &&
                                y < c.Expected.bottom;
            ASSERT_EQ(s->At(kLeft + x, kTop + y), inside ? kGreen : kBack) << "at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ImagePaintTest,
    testing::Values(TImageCase{"AtItsOwnSize", 40, 20, false, false, false, {0, 0, 40, 20}},
                    TImageCase{"Centred", 40, 20, true, false, false, {30, 30, 70, 50}},
                    TImageCase{"Stretched", 40, 20, false, true, false, {0, 0, 100, 80}},
                    TImageCase{"StretchedProportionally", 40, 20, false, true, true, {0, 0, 100, 50}},
                    TImageCase{"StretchedProportionallyAndCentred", 40, 20, true, true, true, {0, 15, 100, 65}},
                    TImageCase{"ProportionalShrinksAWidePicture", 200, 40, false, false, true, {0, 0, 100, 20}},
                    TImageCase{"ProportionalLeavesOneThatFits", 40, 20, false, false, true, {0, 0, 40, 20}},
                    TImageCase{"ProportionalShrinksATallOneCentred", 20, 160, true, false, true, {45, 0, 55, 80}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Label --------------------------------------------------------------------------------------------------

// The label's font as GDI makes it.
struct TGdiFont {
    // Height, character set and face come from the label's font. Weight and the other styles are
    // fixed, so the comparison holds only for a label with a plain font.
    explicit TGdiFont(const vcl::TFont& aFont)
        : handle(CreateFontW(aFont.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, aFont.Charset, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, aFont.Name.c_str())) {}
    ~TGdiFont() { DeleteObject(handle); }
    HFONT handle;
};

// The defaults describe a plain label, so each case names just the settings in which it differs.
// Designated initializers must follow the order of these members.
struct TLabelCase {
    const char* Name;
    bool Enabled = true;
    vcl::TTextLayout Layout = vcl::tlTop;
    bool WordWrap = false;
    bool Transparent = false;
};

class LabelPaintTest : public ControlPaintTest, public testing::WithParamInterface<TLabelCase> {};

// A disabled label's text is embossed: the highlight one pixel down and right, the shadow over it.
TEST_P(LabelPaintTest, MatchesTheTextDrawnStraight) {
    const TLabelCase& c = GetParam();
    constexpr int kLeft = 10, kTop = 8;
    constexpr COLORREF kLabel = RGB(200, 200, 0);
    const std::wstring caption = c.WordWrap ? L"one two three" : L"Label Ab";
    auto* label = new vcl::TLabel(form);
    label->SetParent(form);
    label->SetColor(static_cast<vcl::TColor>(kLabel));
    label->SetTransparent(c.Transparent);
    label->SetEnabled(c.Enabled);
    label->SetLayout(c.Layout);

    TSurface reference(120, 80);
    TGdiFont font(label->Font());
    HDC dc = reference.Dc();
    // The font has to be selected before anything is measured, since the metrics and word widths
    // below refer to the font in the device context.
    SelectObject(dc, font.handle);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    std::vector<std::wstring> lines{caption};
    int width = 0;
    if (c.WordWrap) {
        // Narrow enough for one word a line.
        lines = {L"one", L"two", L"three"};
        // Finds the widest word, which is the width the label should end up with.
        for (const std::wstring& word : lines) {
            SIZE size;
            GetTextExtentPoint32W(dc, word.c_str(), static_cast<int>(word.size()), &size);
            width = std::max(width, static_cast<int>(size.cx));
        }
        label->SetCaption(caption);
        // The 2 spare pixels leave room for any single word but not for two. The label must then
        // give them up again and shrink to the widest line, and grow from a height of 10 to three
        // lines.
        label->SetBounds(kLeft, kTop, width + 2, 10);
        label->SetWordWrap(true);
        // Sized to its lines: as wide as the widest, as high as all three.
        EXPECT_EQ(label->Width(), width);
        EXPECT_EQ(label->Height(), 3 * tm.tmHeight);
    } else {
        // A fixed size of 100 x 40 leaves space above or below the text. A label fitted to its
        // caption would look the same in all three layouts.
        label->SetAutoSize(false);
        label->SetBounds(kLeft, kTop, 100, 40);
        label->SetCaption(caption);
    }
    const int w = label->Width(), h = label->Height();

    // A transparent label lets the form show through, so its reference starts from the form's
    // colour.
    HBRUSH brush = CreateSolidBrush(c.Transparent ? kBack : kLabel);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // Text must not fill the cells behind it, or the second pass for a disabled label would erase
    // parts of the highlight drawn by the first.
    SetBkMode(dc, TRANSPARENT);
    // For a text height of 13 in the 40 pixel label, centring starts at (40 - 13) / 2 = 13 after
    // integer division, and the bottom layout starts at 27.
    const int top = c.Layout == vcl::tlCenter ? (h - tm.tmHeight) / 2 : c.Layout == vcl::tlBottom ? h - tm.tmHeight : 0;
    // Draws the lines one text height apart, shifted by dx and dy, so the same code serves both
    // the plain and the embossed text.
    auto text = [&](int dx, int dy, COLORREF colour) {
        SetTextColor(dc, colour);
        for (size_t i = 0; i < lines.size(); ++i)
            ExtTextOutW(dc, dx, top + dy + static_cast<int>(i) * tm.tmHeight, 0, nullptr, lines[i].c_str(),
                        static_cast<UINT>(lines[i].size()), nullptr);
    };
    if (c.Enabled) {
        text(0, 0, GetSysColor(COLOR_WINDOWTEXT));
    } else {
        text(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        text(0, 0, GetSysColor(COLOR_BTNSHADOW));
    }

    auto s = Render();
    // Counting the differences gives one figure for the whole label, which tells a few stray
    // pixels from text that is misplaced altogether.
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (s->At(kLeft + x, kTop + y) != reference.At(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << "pixels of " << w << " x " << h;
    // The label's text is there at all: not only its background.
    int textPixels = 0;
    // If the reference held no text, an empty label would match it. Counting pixels that differ
    // from the background rules out such an empty comparison.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (reference.At(x, y) != (c.Transparent ? kBack : kLabel)) ++textPixels;
    EXPECT_GT(textPixels, 10);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LabelPaintTest,
                         testing::Values(TLabelCase{.Name = "Plain"}, TLabelCase{.Name = "Disabled", .Enabled = false},
                                         TLabelCase{.Name = "CentredVertically", .Layout = vcl::tlCenter},
                                         TLabelCase{.Name = "AtTheBottom", .Layout = vcl::tlBottom},
                                         TLabelCase{.Name = "WordWrapped", .WordWrap = true},
                                         TLabelCase{.Name = "Transparent", .Transparent = true}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
