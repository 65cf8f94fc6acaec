#include <gtest/gtest.h>

#include "foundation/VsFoundation.h"
#include "foundation/uVsApplicationInfo.h"
#include "foundation/uVsSystemInfo.h"
#include "foundation/uVsWindows.h"

// Leaves the library started, as the test environment expects.
TEST(FoundationLibrary, RestartsAndFreesOnlyWhatItCreated) {
    ASSERT_NE(VsSystemInfo(), nullptr);
    ASSERT_NE(VsApplicationInfo(), nullptr);

    HWND layered = CreateWindowExW(WS_EX_LAYERED, L"STATIC", L"layered", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_TRUE(layered);

    FinalizeFoundationLibrary();
    EXPECT_EQ(VsApplicationInfo(), nullptr);
    EXPECT_EQ(VsSystemInfo(), nullptr);
    EXPECT_FALSE(TVsWindows::SetLayeredWindowAttributes(layered, 0, 128, LWA_ALPHA));
    FinalizeFoundationLibrary();  // nothing left to free

    InitializeFoundationLibrary();
    EXPECT_TRUE(TVsWindows::SetLayeredWindowAttributes(layered, 0, 128, LWA_ALPHA));
    DestroyWindow(layered);
    TVsSystemInfo* system = VsSystemInfo();
    TVsApplicationInfo* application = VsApplicationInfo();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->Log().OutputCount(), 0);
    EXPECT_EQ(application->CodePage().Charset(), 1);
    EXPECT_EQ(application->CodePage().CodePage(), 0u);
    InitializeFoundationLibrary();  // a second start keeps the objects
    EXPECT_EQ(VsSystemInfo(), system);
    EXPECT_EQ(VsApplicationInfo(), application);
    FinalizeFoundationLibrary();

    // System information that someone else made outlives the library.
    ASSERT_TRUE(CreateVsSystemInfo());
    system = VsSystemInfo();
    InitializeFoundationLibrary();
    EXPECT_EQ(VsSystemInfo(), system);
    FinalizeFoundationLibrary();
    EXPECT_EQ(VsSystemInfo(), system);
    FreeVsSystemInfo();

    // The application-information unit alone makes the system information it needs, and frees it.
    InitializeApplicationInfoUnit();
    EXPECT_NE(VsSystemInfo(), nullptr);
    FinalizeApplicationInfoUnit();
    EXPECT_EQ(VsSystemInfo(), nullptr);

    InitializeFoundationLibrary();
}
