/*
 * Checks the module-wide UI scale with its list of registered forms, and the reading of a file's
 * name and version. The forms here only write their number to a shared log, which shows who was
 * rescaled and in what order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/uVsModule.h"
#include "tests/support/TestPaths.h"

namespace {

struct TForm : IVsScalableForm {
    explicit TForm(std::vector<int>& aLog, int aId) : log(aLog), id(aId) {}
    void ApplyScale() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

TEST(Module, TheScaleRescalesEveryLiveFormOnceWhenItChanges) {
    std::vector<int> log;
    TForm a(log, 1), b(log, 2);
    RegisterScalableForm(&a);
    RegisterScalableForm(&b);
    float before = GetUiScale();
    SetUiScale(1.5f);
    EXPECT_EQ(GetUiScale(), 1.5f);
    SetUiScale(1.5f);
    EXPECT_EQ(log, (std::vector<int>{1, 2})) << "the same factor again changes nothing";
    UnregisterScalableForm(&a);
    // Puts the scale back for later tests; only b is still registered, so the log gains a single
    // 2.
    SetUiScale(before);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 2}));
    // The list holds plain pointers, so a form must leave it before it is destroyed.
    UnregisterScalableForm(&b);
}

TEST(Module, NamesTheFileThatHoldsTheCodeAndReadsItsFileVersion) {
    const std::wstring& name = GetModuleName();
    ASSERT_GE(name.size(), 4u);
    EXPECT_EQ(name.substr(name.size() - 4), L".exe") << name;

    // The nines show that all four parts are written, also when the file has no version and they
    // become 0.
    uint16_t v[4] = {9, 9, 9, 9};
    GetProductVersion(testsupport::PluginPath(), v[0], v[1], v[2], v[3]);
    EXPECT_EQ((std::vector<uint16_t>(v, v + 4)), (std::vector<uint16_t>{1, 0, 0, 1}));
    GetProductVersion(name, v[0], v[1], v[2], v[3]);  // the test program carries no version
    EXPECT_EQ((std::vector<uint16_t>(v, v + 4)), (std::vector<uint16_t>{0, 0, 0, 0}));
}

}  // namespace
