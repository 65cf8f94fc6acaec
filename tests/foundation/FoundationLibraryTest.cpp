#include <gtest/gtest.h>

#include "foundation/VsFoundation.h"
#include "foundation/uVsApplicationInfo.h"
#include "foundation/uVsSystemInfo.h"

// Leaves the library started, as the test environment expects.
TEST(FoundationLibrary, RestartsAndFreesOnlyWhatItCreated) {
    ASSERT_NE(VsSystemInfo(), nullptr);
    ASSERT_NE(VsApplicationInfo(), nullptr);

    FinalizeFoundationLibrary();
    EXPECT_EQ(VsApplicationInfo(), nullptr);
    EXPECT_EQ(VsSystemInfo(), nullptr);
    FinalizeFoundationLibrary();  // nothing left to free

    InitializeFoundationLibrary();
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
