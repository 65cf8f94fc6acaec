/*
 * Checks that the theme library is loaded on first need, that its uses are counted, and that its
 * entry-point variables are filled by a load and null again after the last release. Each case runs
 * between the start and the end of the unit, whose variables are shared by all cases. Some cases
 * put fakes into those variables to see which calls are made and must take them out again. The
 * expectations also cover a run in which the library is disabled.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "localisation/drawing/uRQUxTheme.h"
#include "platform/rtl/DelayedLibrary.h"

namespace {

namespace ux = uRQUxTheme;

// ctest runs this program once more with the library disabled (TORVEL_EXPECT_UXTHEME=0).
bool LibraryExpected() {
    // An unset variable means that the library is expected; only the exact text "0" says
    // otherwise.
    const char* v = std::getenv("TORVEL_EXPECT_UXTHEME");
    return !v || std::strcmp(v, "0") != 0;
}

// Applies the test macro to the unit's own list of entry points, so a newly listed one is covered
// without a change here. Returning names rather than a count lets a failure show which variables
// were left filled.
std::vector<std::string> FilledEntryPoints() {
    std::vector<std::string> filled;
#define RQ_TEST_FILLED(Name) \
    if (ux::Name) filled.push_back(#Name);
    RQ_UXTHEME_ENTRY_POINTS(RQ_TEST_FILLED)
#undef RQ_TEST_FILLED
    return filled;
}

class RQUxThemeTest : public ::testing::Test {
protected:
    void SetUp() override { ux::InitializeThemeUnit(); }
    // Ending the unit drops the uses a case still holds, so a case need not balance its loads.
    void TearDown() override { ux::FinalizeThemeUnit(); }
};

TEST_F(RQUxThemeTest, StartUpLoadsNothing) {
    EXPECT_EQ(FilledEntryPoints(), std::vector<std::string>{});
}

TEST_F(RQUxThemeTest, LoadAnswersWhetherTheLibraryIsThere) {
    EXPECT_EQ(ux::LoadThemeLibrary(), LibraryExpected());
    if (!LibraryExpected()) {
        EXPECT_FALSE(ux::ThemesInUse());
        EXPECT_FALSE(ux::IsThemingActive());
        // A failed load must leave no variable filled, since callers test the variables to decide
        // whether they may call.
        EXPECT_EQ(FilledEntryPoints(), std::vector<std::string>{});
        return;
    }
    // Each variable holds the export of its own name.
    HMODULE module = nullptr;
    // The module is found from the address of one loaded function, not by name, so this is the
    // copy the unit really uses. The second flag leaves its reference count alone; otherwise the
    // test itself would keep the library loaded.
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(ux::OpenThemeData), &module));
#define RQ_TEST_RESOLVED(Name)                                                                             \
    EXPECT_EQ(reinterpret_cast<void*>(ux::Name), reinterpret_cast<void*>(GetProcAddress(module, #Name))) \
        << #Name;
    RQ_UXTHEME_ENTRY_POINTS(RQ_TEST_RESOLVED)
#undef RQ_TEST_RESOLVED
    wchar_t path[MAX_PATH], system[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(module, path, MAX_PATH), 0u);
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    // The library must come from the system directory. The comparison ignores case, because
    // Windows may report the path in different letter cases.
    EXPECT_EQ(lstrcmpiW(path, (std::wstring(system) + L"\\uxtheme.dll").c_str()), 0);
}

TEST_F(RQUxThemeTest, ThemesInUseLoadsOnFirstUseAndFollowsTheLibrary) {
    const bool inUse = ux::ThemesInUse();
    if (!LibraryExpected()) {
        EXPECT_FALSE(inUse);
        EXPECT_EQ(FilledEntryPoints(), std::vector<std::string>{});
        return;
    }
    ASSERT_NE(ux::IsAppThemed, nullptr);
    EXPECT_EQ(inUse, ux::IsAppThemed() && ux::IsThemeActive());
    // Asked again, not loaded again: the unit holds one use, which one release takes back.
    EXPECT_EQ(ux::ThemesInUse(), inUse);
    ux::ReleaseThemeLibrary();
    EXPECT_EQ(FilledEntryPoints(), std::vector<std::string>{});
}

TEST_F(RQUxThemeTest, TwoLoadsAndOneReleaseKeepTheLibrary) {
    if (!LibraryExpected()) GTEST_SKIP() << "the library is disabled in this run";
    ASSERT_TRUE(ux::LoadThemeLibrary());
    ASSERT_TRUE(ux::LoadThemeLibrary());
    // Two uses less one leaves one, so the variables must still be filled; the next release takes
    // the last use.
    ux::ReleaseThemeLibrary();
    EXPECT_NE(ux::OpenThemeData, nullptr);
    ux::ReleaseThemeLibrary();
    EXPECT_EQ(FilledEntryPoints(), std::vector<std::string>{});
    EXPECT_FALSE(ux::IsThemingActive());
    // Releasing past zero counts nothing, so the next load is one load again.
    ux::ReleaseThemeLibrary();
    ASSERT_TRUE(ux::LoadThemeLibrary());
    ux::ReleaseThemeLibrary();
    EXPECT_EQ(ux::OpenThemeData, nullptr);
}

// Up to three uses are held, one from the question and two from the loads, and a single end of the
// unit must drop them together.
TEST_F(RQUxThemeTest, TheUnitsEndTakesBackEveryUse) {
    ux::ThemesInUse();
    ux::LoadThemeLibrary();
    ux::LoadThemeLibrary();
    ux::FinalizeThemeUnit();
    EXPECT_EQ(FilledEntryPoints(), std::vector<std::string>{});
    // After the end neither a question nor a load may bring the library back.
    EXPECT_FALSE(ux::ThemesInUse());
    EXPECT_FALSE(ux::LoadThemeLibrary());
    ux::ReleaseThemeLibrary();
    // Started again so that the fixture's own ending finds a started unit; the restart must not
    // bring back earlier uses.
    ux::InitializeThemeUnit();
    EXPECT_EQ(FilledEntryPoints(), std::vector<std::string>{});
}

// The plug-in's Finalize frees it with the other first-use libraries; the next question loads it again.
TEST_F(RQUxThemeTest, FreedWithTheFirstUseLibrariesAndLoadedAgainOnTheNextQuestion) {
    const bool inUse = ux::ThemesInUse();
    ux::LoadThemeLibrary();
    // Frees the library although uses are still held, so the unit has to forget its count as well
    // as its variables. If it kept the count, the next question would take the library for loaded.
    rtl::TDelayedLibrary::FreeAll();
    EXPECT_EQ(FilledEntryPoints(), std::vector<std::string>{});
    EXPECT_FALSE(ux::IsThemingActive());
    EXPECT_EQ(ux::ThemesInUse(), inUse);
    if (LibraryExpected()) {
        EXPECT_NE(ux::OpenThemeData, nullptr);
    }
}

HTHEME closedTheme = nullptr;
// Records the handle instead of closing it, so a case can tell whether and with what the entry
// point was called.
HRESULT WINAPI FakeCloseThemeData(HTHEME aTheme) {
    closedTheme = aTheme;
    return S_OK;
}

// A theme held by a control is closed when its holder goes, through the library's own entry point.
TEST_F(RQUxThemeTest, AHeldThemeIsClosedThroughTheLibrary) {
    // A made-up value, which must reach only the fake and never the real library.
    const auto theme = reinterpret_cast<HTHEME>(0x1234);
    ux::CloseThemeData = FakeCloseThemeData;
    { ux::UniqueTheme held(theme); }
    EXPECT_EQ(closedTheme, theme);
    closedTheme = nullptr;
    // Puts the variable back to null, as it was before the case, and serves as the state without
    // the library for the second half.
    ux::CloseThemeData = nullptr;
    { ux::UniqueTheme held(theme); }
    EXPECT_EQ(closedTheme, nullptr) << "without the library nothing is called";
}

// Stand-ins for the two questions, to see which are asked.
int appThemedCalls = 0, themeActiveCalls = 0;
BOOL appThemed = FALSE, themeActive = FALSE;
BOOL WINAPI FakeIsAppThemed() {
    ++appThemedCalls;
    return appThemed;
}
BOOL WINAPI FakeIsThemeActive() {
    ++themeActiveCalls;
    return themeActive;
}

// The last field is the expected number of calls to the second question, not an input.
struct ThemedCase {
    const char* name;
    BOOL appThemed, themeActive;
    bool inUse;
    int themeActiveCalls;
};
void PrintTo(const ThemedCase& c, std::ostream* os) { *os << c.name; }

class RQUxThemeAnswerTest : public RQUxThemeTest, public ::testing::WithParamInterface<ThemedCase> {};

TEST_P(RQUxThemeAnswerTest, ThemeActiveIsAskedOnlyOfAThemedApplication) {
    if (!LibraryExpected()) GTEST_SKIP() << "the library is disabled in this run";
    // Loaded before the fakes go in, because a first load fills the variables and would overwrite
    // them.
    ASSERT_TRUE(ux::LoadThemeLibrary());
    const auto realAppThemed = ux::IsAppThemed;
    const auto realThemeActive = ux::IsThemeActive;
    ux::IsAppThemed = FakeIsAppThemed;
    ux::IsThemeActive = FakeIsThemeActive;
    appThemed = GetParam().appThemed;
    themeActive = GetParam().themeActive;
    // The counters are globals and would otherwise carry over from the previous case.
    appThemedCalls = themeActiveCalls = 0;
    EXPECT_EQ(ux::ThemesInUse(), GetParam().inUse);
    EXPECT_EQ(appThemedCalls, 1);
    EXPECT_EQ(themeActiveCalls, GetParam().themeActiveCalls);
    // The real functions go back in, so that later calls through the shared variables do not reach
    // the fakes.
    ux::IsAppThemed = realAppThemed;
    ux::IsThemeActive = realThemeActive;
}

// NotThemed sets the theme active on purpose: the answer is still false, and the zero calls show
// that the second question was skipped.
INSTANTIATE_TEST_SUITE_P(Answers, RQUxThemeAnswerTest,
                         ::testing::Values(ThemedCase{"NotThemed", FALSE, TRUE, false, 0},
                                           ThemedCase{"ThemedWithoutActiveTheme", TRUE, FALSE, false, 1},
                                           ThemedCase{"ThemedAndActive", TRUE, TRUE, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
