// Every text that names a class shows the plain name: exceptions, assignment errors, crash reports and what
// crosses the host boundary.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/crash/CrashReporter.h"
#include "platform/rtl/ClassName.h"
#include "platform/rtl/ExceptionInfo.h"
#include "platform/rtl/Interfaced.h"
#include "platform/rtl/Persistent.h"
#include "tests/support/CrashCapture.h"

namespace outer::inner {
// The nested namespace gives ClassNameOf qualifiers to strip: outer::inner::TRQWUserRights must
// come out as TRQWUserRights.
class TRQWUserRights : public rtl::TPersistent {};
template <typename T>
class THolder {};
}  // namespace outer::inner

namespace {

using rtl::EConvertError;
RTL_EXCEPTION_CLASS(EVsSample, EConvertError);
class TOther : public rtl::TPersistent {};

TEST(ClassName, IsThePlainNameOfTheDynamicType) {
    EXPECT_EQ(rtl::ClassNameOf(outer::inner::TRQWUserRights{}), "TRQWUserRights");
    EXPECT_EQ(rtl::ClassNameOf(TOther{}), "TOther");
    // Only the qualifier of the template itself goes. The argument inside the angle brackets keeps
    // its namespaces, and the std:: of a standard exception stays as well.
    EXPECT_EQ(rtl::ClassNameOf(typeid(outer::inner::THolder<outer::inner::TRQWUserRights>)),
              "THolder<outer::inner::TRQWUserRights>");
    EXPECT_EQ(rtl::ClassNameOf(std::out_of_range("x")), "std::out_of_range");

    // Binding to a const reference keeps the temporary alive until the end of the test. Asking
    // through the base type shows that the name comes from the dynamic type.
    const rtl::Exception& base = EVsSample(L"m");
    EXPECT_EQ(base.ClassName(), "EVsSample");
    EXPECT_EQ(rtl::EOleSysError(L"m", E_FAIL).ClassName(), "EOleSysError");
}

TEST(ClassName, AssignmentErrorsNameBothClasses) {
    outer::inner::TRQWUserRights rights;
    TOther other;
    // Returns the text of the conversion error. The fallback text turns a missing exception into a
    // visible mismatch.
    auto message = [&](const rtl::TPersistent* source) {
        try {
            rights.Assign(source);
        } catch (const rtl::EConvertError& e) {
            return e.Message();
        }
        return std::wstring(L"no error");
    };
    EXPECT_EQ(message(nullptr), L"Cannot assign a nil to a TRQWUserRights");
    EXPECT_EQ(message(&other), L"Cannot assign a TOther to a TRQWUserRights");
}

struct InfoCase {
    const char* name;
    std::function<void()> raise;
    std::string className;
    std::wstring message;
    HRESULT status;
};

TEST(ExceptionInfo, OneMappingForEveryKindOfException) {
    // An exception that carries no status of its own reports E_FAIL, except bad_alloc, which gets
    // E_OUTOFMEMORY and the name EOutOfMemory. A thrown int has no class, so its name is empty.
    const InfoCase cases[] = {
        {"ours", [] { throw EVsSample(L"sample"); }, "EVsSample", L"sample", E_FAIL},
        {"interface call", [] { throw rtl::EOleSysError(L"call failed", E_NOINTERFACE); }, "EOleSysError",
         L"call failed", E_NOINTERFACE},
        {"out of memory", [] { throw std::bad_alloc(); }, "EOutOfMemory", L"Out of memory", E_OUTOFMEMORY},
        {"standard", [] { throw std::out_of_range("index 7"); }, "std::out_of_range", L"index 7", E_FAIL},
        {"not a class", [] { throw 42; }, "", L"Unknown exception", E_FAIL},
    };
    for (const InfoCase& c : cases) {
        // A new capture for each case, so the count of one report below belongs to this case
        // alone.
        testsupport::CrashCapture capture;
        rtl::TExceptionInfo info;
        try {
            c.raise();
        } catch (...) {
            // Both calls read the exception currently being handled, so they must stay inside the
            // catch block.
            info = rtl::CurrentExceptionInfo();
            crash::HandleException();
        }
        EXPECT_EQ(info.ClassName, c.className) << c.name;
        EXPECT_EQ(info.Message, c.message) << c.name;
        EXPECT_EQ(info.Status, c.status) << c.name;
        // An ASSERT, because reports[0] below must not be read from an empty list.
        ASSERT_EQ(capture.reports.size(), 1u) << c.name;
        EXPECT_EQ(capture.reports[0].ClassName, c.className) << c.name;
        EXPECT_EQ(capture.reports[0].Message, c.message) << c.name;
    }
    // The handlers have been left by now, so there is no current exception and a fixed message
    // takes its place.
    EXPECT_EQ(rtl::CurrentExceptionInfo().Message, L"No exception is being handled");
}

}  // namespace
