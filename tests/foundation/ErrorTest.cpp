#include <gtest/gtest.h>

#include <windows.h>

#include "foundation/uVsError.h"
#include "platform/rtl/SysUtils.h"

namespace {

std::wstring SystemText(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0x0400, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", n);
    if (buffer) LocalFree(buffer);
    return text;
}

}  // namespace

TEST(VsError, StatesAndDescriptions) {
    TVsError e;
    EXPECT_FALSE(e.IsError());
    EXPECT_EQ(e.Description(), L"");

    e.SetWindowsError(0);
    EXPECT_FALSE(e.IsError());  // a Windows error with code 0 is no error

    e.SetWindowsError(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(e.IsError());
    EXPECT_EQ(e.Description(), SystemText(ERROR_ACCESS_DENIED));
    ASSERT_GE(e.Description().size(), 2u);
    EXPECT_EQ(e.Description().substr(e.Description().size() - 2), L"\r\n");

    e.SetError(vseCannotRead);
    EXPECT_TRUE(e.IsError());
    EXPECT_EQ(e.Description(), L"");  // library codes have no texts

    e.SetWindowsError(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(e.Description().empty());
    e.SetOK();
    EXPECT_FALSE(e.IsError());
    EXPECT_EQ(e.Description(), L"");
    EXPECT_EQ(e.WinErrCode(), 2u);

    e.SetWindowsError(0x2FFFFFFF);  // no message in the system table
    EXPECT_EQ(e.Description(), L"");
}

TEST(VsError, SetWindowsLastErrorReadsTheThreadsLastError) {
    TVsError e;
    SetLastError(ERROR_INVALID_HANDLE);
    e.SetWindowsLastError();
    EXPECT_EQ(e.ErrCode(), vseWindows);
    EXPECT_EQ(e.WinErrCode(), static_cast<uint32_t>(ERROR_INVALID_HANDLE));
}
