/*
 * Checks how a form's placement is saved to the registry in 96-PPI pixels and applied again at the
 * monitor's density. Tests fill a registry key of their own, mostly through Store, then call one
 * of the reading methods and compare the form's bounds with the stored values or the monitor's
 * work area. Expected numbers are worked out from the density found in SetUp, so the same tests
 * hold on a 96 and on a 144 PPI desktop. JustReadWindowRect takes the values straight from the
 * root, while ReadWindowRect goes through version keys below it.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/uVsApplicationInfo.h"
#include "foundation/uVsWindows.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/TestPaths.h"

namespace display {
namespace {

class TTestApplicationInfo : public TVsApplicationInfo {
public:
    // The default 2.5 is the running version in the ReadWindowRect tests: their key names 2.2, 1.9
    // and 2.5 are chosen around it.
    explicit TTestApplicationInfo(uint16_t aMajor = 2, uint16_t aMinor = 5) { SetVersion(aMajor, aMinor, 0, 0); }
};

class PlacementTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        root = key.Path();
        monitor = vcl::Screen->MonitorFromWindow(host);
        ppi = monitor.PixelsPerInch;
        form = new vcl::TForm(vcl::Application);
        form->SetName(L"fPlaced");
        form->SetPixelsPerInch(ppi);
        form->SetBounds(10, 10, 300, 200);
    }
    // Writes the stored values as an earlier session left them.
    void Store(const std::wstring& aKey, int aLeft, int aTop, int aWidth, int aHeight, int aState = 0,
               POINT aCentre = {-1, -1}) {
        RECT w = monitor.WorkareaRect;
        // An x of -1 means that no centre was given, and the work area's own centre is stored, so
        // the monitor counts as still present. A work area of 1920 x 1040 at 0,0 gives 960,520.
        if (aCentre.x == -1) aCentre = {w.left + (w.right - w.left) / 2, w.top + (w.bottom - w.top) / 2};
        StorePlacement(aKey, L"fPlaced", aLeft, aTop, aWidth, aHeight, aState, aCentre);
    }
    // Uses the form's present size, so call it after the placement has been read. A form 300 wide
    // on a work area of 1920 from 0 has its left edge at 810.
    RECT Centred() const {
        RECT w = monitor.WorkareaRect;
        int l = w.left + (w.right - w.left - form->Width()) / 2, t = w.top + (w.bottom - w.top - form->Height()) / 2;
        return {l, t, l + form->Width(), t + form->Height()};
    }
    testsupport::TestRegistryKey key;
    std::wstring root;
    vcl::TMonitor monitor;
    int ppi = 96;
    vcl::TForm* form = nullptr;
    TTestApplicationInfo info;
};

TEST_F(PlacementTest, SavedAt144AndReadBackAtTheMonitorsDensityByMultiplyDivide) {
    form->SetPixelsPerInch(144);
    // At 144 PPI these become two thirds: 75 gives 50, 45 gives 30 and 300 gives 200. The odd
    // height of 301 gives 200.67, which tells rounding from truncation.
    form->SetBounds(75, 45, 300, 301);
    info.SaveWindowRect(form, root);
    TVsRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(L"\\" + root + L"\\Window Sizes\\fPlaced", false));
    EXPECT_EQ(reg.ReadInteger(L"Width"), 200);
    EXPECT_EQ(reg.ReadInteger(L"Height"), 201);  // 200.67
    EXPECT_EQ(reg.ReadInteger(L"Left"), 50);
    EXPECT_EQ(reg.ReadInteger(L"Top"), 30);
    EXPECT_EQ(reg.ReadInteger(L"WindowState"), 0);

    // The way back starts from the stored whole numbers, not from the first bounds: at 144 PPI the
    // height 201 becomes 301.5, rounded to 302, and not the 301 it was saved from.
    form->SetPixelsPerInch(ppi);
    info.JustReadWindowRect(form, root);
    EXPECT_EQ(form->Width(), MulDiv(200, ppi, 96));
    EXPECT_EQ(form->Height(), MulDiv(201, ppi, 96));
    EXPECT_EQ(form->Left(), MulDiv(50, ppi, 96));
    EXPECT_EQ(form->Top(), MulDiv(30, ppi, 96));
}

struct TClampCase {
    const char* Name;
    int Left, Top;  // stored, in 96-PPI pixels; INT32_MIN stands for "far outside"
    const char* Expect;  // "left", "right", "top", "bottom": the edge it lands on
};

class PlacementClampTest : public PlacementTest, public testing::WithParamInterface<TClampCase> {};

TEST_P(PlacementClampTest, LandsOnTheWorkArea) {
    const TClampCase& c = GetParam();
    Store(root, c.Left, c.Top, 300, 200);
    form->SetBorderStyle(vcl::bsSizeable);
    info.JustReadWindowRect(form, root);
    const RECT w = monitor.WorkareaRect;
    const std::string edge = c.Expect;
    // Any text other than the first three is taken as "bottom". The right and bottom edges use the
    // size after reading, since a stored width of 300 is 450 at 144 PPI.
    if (edge == "left") {
        EXPECT_EQ(form->Left(), w.left);
    } else if (edge == "right") {
        EXPECT_EQ(form->Left(), w.right - form->Width());
    } else if (edge == "top") {
        EXPECT_EQ(form->Top(), w.top);
    } else {
        EXPECT_EQ(form->Top(), w.bottom - form->Height());
    }
    // The edge check looks at one axis; the intersection also fails if the other axis has left the
    // work area.
    RECT r = form->BoundsRect(), visible;
    EXPECT_TRUE(IntersectRect(&visible, &r, &w)) << "some of the window is on the work area";
}

// One coordinate is far out in each case and the other stays at 20, so a single edge decides the
// result.
INSTANTIATE_TEST_SUITE_P(Edges, PlacementClampTest,
                         testing::Values(TClampCase{"FarLeft", -5000, 20, "left"},
                                         TClampCase{"BeyondTheRight", 100000, 20, "right"},
                                         TClampCase{"FarUp", 20, -5000, "top"},
                                         TClampCase{"BelowTheBottom", 20, 100000, "bottom"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PlacementTest, AMonitorThatIsGoneGivesWayToTheNearestOne) {
    // The centre is that of a 1920 x 1080 monitor whose left edge is at 40000. Lying far to the
    // right, the form has to end at the right edge of the monitor that is there.
    Store(root, 40000, 100, 300, 200, 0, POINT{40000 + 960, 540});
    info.JustReadWindowRect(form, root);
    RECT r = form->BoundsRect(), visible;
    EXPECT_TRUE(IntersectRect(&visible, &r, &monitor.WorkareaRect));
    EXPECT_EQ(form->Left(), monitor.WorkareaRect.right - form->Width());
}

struct TUnusableCase {
    const char* Name;
    void (*Spoil)(TVsRegistry&);
};

class PlacementUnusableTest : public PlacementTest, public testing::WithParamInterface<TUnusableCase> {};

TEST_P(PlacementUnusableTest, IsIgnoredAsIfAbsentAndTheFormIsCentred) {
    // INT32_MAX times 144/96 is about 3.2 billion and does not fit. At 96 PPI the factor is 1, so
    // the value would be usable and the case would prove nothing.
    if (std::string(GetParam().Name) == "ScalesPast32Bits" && ppi == 96) GTEST_SKIP() << "fits in 32 bits at 96 PPI";
    Store(root, 40, 40, 300, 200);
    {
        TVsRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(L"\\" + root + L"\\Window Sizes\\fPlaced", false));
        GetParam().Spoil(reg);
    }
    form->SetBorderStyle(vcl::bsSizeable);
    info.JustReadWindowRect(form, root);
    RECT expected = Centred();
    EXPECT_EQ(form->Left(), expected.left);
    EXPECT_EQ(form->Top(), expected.top);
    // This is the form's own width from SetUp. Had the stored 300 been applied, it would be 450 at
    // 144 PPI.
    EXPECT_EQ(form->Width(), 300);
}

// One bad or missing value discards the whole record, even where the others are good: with just
// the centre's Y gone, the stored 40,40 must not be used either.
INSTANTIATE_TEST_SUITE_P(
    Values, PlacementUnusableTest,
    testing::Values(TUnusableCase{"NoKeyAtAll", [](TVsRegistry& r) { r.DeleteKey(L"\\" + r.CurrentPath()); }},
                    TUnusableCase{"ZeroWidth", [](TVsRegistry& r) { r.WriteInteger(L"Width", 0); }},
                    TUnusableCase{"NegativeHeight", [](TVsRegistry& r) { r.WriteInteger(L"Height", -200); }},
                    TUnusableCase{"SixtyFourBitLeft", [](TVsRegistry& r) { r.WriteInt64(L"Left", int64_t(1) << 40); }},
                    TUnusableCase{"TextTop", [](TVsRegistry& r) { r.WriteString(L"Top", L"12"); }},
                    TUnusableCase{"ScalesPast32Bits", [](TVsRegistry& r) { r.WriteInteger(L"Left", INT32_MAX); }},
                    TUnusableCase{"MissingCentre", [](TVsRegistry& r) { r.DeleteValue(L"Monitor Center Y"); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PlacementTest, AMaximisedStateMaximisesByASystemCommandAndLeavesTheRectangle) {
    Store(root, 40, 40, 250, 150, 2);
    form->SetBorderStyle(vcl::bsSizeable);
    form->Show();
    RECT before = form->BoundsRect();
    info.JustReadWindowRect(form, root);
    // The rectangle is compared before any messages are pumped, because the maximising arrives
    // later through the queue. The stored 250 x 150 differs from the form's size, so applying it
    // would show.
    EXPECT_EQ(form->BoundsRect().left, before.left);
    EXPECT_EQ(form->Width(), 300);
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(form->Handle()) != FALSE; }));
}

TEST_F(PlacementTest, DimsReadKeepsThePositionAndSizesOnlySizeableForms) {
    Store(root, 40, 40, 250, 150);
    info.JustReadWindowDims(form, root);
    EXPECT_EQ(form->BoundsRect().left, 10);
    EXPECT_EQ(form->Width(), MulDiv(250, ppi, 96)) << "the default border is sizeable";
    auto* dialog = new vcl::TForm(vcl::Application);
    dialog->SetName(L"fPlaced2");
    dialog->SetBorderStyle(vcl::bsDialog);
    dialog->SetBounds(10, 10, 320, 240);
    info.JustReadWindowDims(dialog, root);  // nothing stored for it: centred
    EXPECT_EQ(dialog->Width(), 320);
}

TEST_F(PlacementTest, ReadWindowRectCopiesAnOlderVersionsPlacements) {
    // Both keys are older than the running 2.5. Their left values 60 and 5 differ, so the form's
    // position tells that the newer of the two, 2.2, was taken.
    Store(root + L"\\2.2", 60, 70, 300, 200);
    Store(root + L"\\1.9", 5, 5, 300, 200);
    info.ReadWindowRect(form, root, false);
    EXPECT_EQ(form->Left(), MulDiv(60, ppi, 96));
    TVsRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_TRUE(reg.KeyExists(L"\\" + root + L"\\2.5\\Window Sizes\\fPlaced"));
    EXPECT_TRUE(reg.KeyExists(L"\\" + root + L"\\2.2\\Window Sizes\\fPlaced")) << "copied, not moved";
}

TEST_F(PlacementTest, ReadWindowRectAppliesAMinimisedStateOnlyWhenAllowed) {
    // State 1 is stored under the running version, so no older key is involved and the last
    // argument alone decides whether the form is minimised.
    Store(root + L"\\2.5", 60, 70, 300, 200, 1);
    form->Show();
    info.ReadWindowRect(form, root, false);
    EXPECT_EQ(form->WindowState(), vcl::wsNormal);
    info.ReadWindowRect(form, root, true);
    EXPECT_EQ(form->WindowState(), vcl::wsMinimized);
}

}  // namespace
}  // namespace display
