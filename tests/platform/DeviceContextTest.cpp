#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/GdiObjects.h"
#include "tests/support/VclFixture.h"

namespace {

class DeviceContextTest : public VclFixture {
public:
    void SetUp() override {
        VclFixture::SetUp();
        form = new vcl::TForm(vcl::Application);
        form->SetBounds(0, 0, 300, 200);
        label = new vcl::TLabel(form);
        label->SetParent(form);
        form->Handle();
    }

    vcl::TForm* form = nullptr;
    vcl::TLabel* label = nullptr;
    std::vector<std::unique_ptr<vcl::TBitmap>> kept;
};

struct TUse {
    const char* Name;
    void (*Run)(DeviceContextTest& Test, int Index);
    int Keeps;  // GDI objects a use keeps by design (a bitmap's section)
};

class RepeatedUseTest : public DeviceContextTest, public testing::WithParamInterface<TUse> {};

// A thousand uses leave every GDI object with the use that made it: while every control and bitmap made on
// the way is still there, the process can create as many as before, but for what they keep by design.
TEST_P(RepeatedUseTest, LeavesTheObjectsTheProcessCanCreateUnchanged) {
    GetParam().Run(*this, 0);  // whatever the first use makes once for the process
    const int before = testsupport::GdiObjectsLeft();
    for (int i = 1; i <= 1000; ++i) GetParam().Run(*this, i);
    EXPECT_EQ(testsupport::GdiObjectsLeft(), before - 1000 * GetParam().Keeps);
}

INSTANTIATE_TEST_SUITE_P(
    Uses, RepeatedUseTest,
    testing::Values(TUse{"LabelAutoSize",
                         [](DeviceContextTest& t, int i) {
                             auto* label = new vcl::TLabel(t.form);
                             label->SetParent(t.form);
                             label->SetCaption(L"Caption " + std::to_wstring(i));
                             EXPECT_FALSE(label->Canvas().HandleAllocated());
                         },
                         0},
                    TUse{"Measurement",
                         [](DeviceContextTest& t, int i) {
                             auto* bevel = new vcl::TBevel(t.form);
                             bevel->SetParent(t.form);
                             vcl::TControlCanvas::TMeasureScope measure(bevel->Canvas());
                             bevel->Canvas().Font().Height = -10 - i % 7;
                             EXPECT_GT(bevel->Canvas().TextWidth(L"Width"), 0);
                         },
                         0},
                    TUse{"BitmapDrawnOnAndDrawn",
                         [](DeviceContextTest& t, int i) {
                             auto& bitmap = *t.kept.emplace_back(std::make_unique<vcl::TBitmap>());
                             vcl::TBitmap target;
                             bitmap.SetSize(8, 8);
                             target.SetSize(8, 8);
                             bitmap.Canvas().Brush().Color = i;
                             bitmap.Canvas().FillRect({0, 0, 8, 8});
                             target.Canvas().Draw(0, 0, bitmap);
                         },
                         1},
                    TUse{"FormPaint",
                         [](DeviceContextTest& t, int) {
                             RedrawWindow(t.form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
                         },
                         0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DeviceContextTest, AControlsCanvasDrawsOnlyInAPaintOrAMeasurement) {
    // Outside both there is no context: nothing is drawn on the screen for a control without a window.
    EXPECT_THROW(label->Canvas().Handle(), rtl::EInvalidOperation);
    {
        vcl::TControlCanvas::TMeasureScope measure(label->Canvas());
        EXPECT_EQ(label->Canvas().Handle(), vcl::SharedMeasureDC());
    }
    EXPECT_FALSE(label->Canvas().HandleAllocated());
}

TEST_F(DeviceContextTest, ABitmapDrawnWholeGivesItsContextBack) {
    vcl::TBitmap bitmap, target;
    bitmap.SetSize(4, 4);
    target.SetSize(4, 4);
    bitmap.Canvas().FillRect({0, 0, 4, 4});
    EXPECT_TRUE(bitmap.Canvas().HandleAllocated());
    target.Canvas().Draw(0, 0, bitmap);
    EXPECT_FALSE(bitmap.Canvas().HandleAllocated());
    // Copied and read, it takes none for that.
    vcl::TBitmap copy;
    copy.Assign(&bitmap);
    EXPECT_FALSE(bitmap.Canvas().HandleAllocated());
    EXPECT_FALSE(copy.Canvas().HandleAllocated());
}

}  // namespace
