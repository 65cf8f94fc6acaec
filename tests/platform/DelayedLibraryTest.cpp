/*
 * Follows a library that is loaded on first use, asking the Windows loader at each step whether
 * the module is mapped; GetModuleHandleW answers that without loading anything. One test takes a
 * system library through load, failed look-up, release and reload, the other offers a DLL that a
 * plain LoadLibraryW finds. Both need their module absent at the start, so each asserts that
 * first.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/rtl/DelayedLibrary.h"

namespace {

std::wstring ModulePath(HMODULE aModule) {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(aModule, path, MAX_PATH);
    return std::wstring(path, n);
}

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, n);
}

int forgotten = 0;
void Forget() noexcept { ++forgotten; }

TEST(DelayedLibrary, LoadsFromTheSystemFolderOnFirstUseAndFreeAllUnloadsIt) {
    ASSERT_EQ(GetModuleHandleW(L"msimg32.dll"), nullptr);
    // constinit makes the compiler refuse the object unless it is initialised at compile time, so
    // defining it cannot load the library.
    constinit static rtl::TDelayedLibrary library(L"msimg32.dll", &Forget);
    ASSERT_NE(library.Proc<decltype(&::AlphaBlend)>("AlphaBlend"), nullptr);
    const HMODULE module = GetModuleHandleW(L"msimg32.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(lstrcmpiW(ModulePath(module).c_str(), (SystemFolder() + L"\\msimg32.dll").c_str()), 0);
    EXPECT_EQ(library.Load(), module);
    EXPECT_EQ(library.Proc<void (*)()>("NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    // Counts only the calls that the two FreeAll runs below cause.
    forgotten = 0;
    rtl::TDelayedLibrary::FreeAll();
    EXPECT_EQ(GetModuleHandleW(L"msimg32.dll"), nullptr);
    EXPECT_EQ(forgotten, 1) << "the unit forgets its addresses before the library goes";
    rtl::TDelayedLibrary::FreeAll();
    EXPECT_EQ(forgotten, 1) << "nothing to forget for a library that is not loaded";
    // Used again, loaded again.
    EXPECT_NE(library.Proc<decltype(&::AlphaBlend)>("AlphaBlend"), nullptr);
    library.Free();
    EXPECT_EQ(GetModuleHandleW(L"msimg32.dll"), nullptr);
}

// A library of that name beside the program is what a bare-name load would take first.
TEST(DelayedLibrary, ACopyBesideTheProgramIsNeverTaken) {
    const HMODULE planted = LoadLibraryW(L"torvel_probe.dll");
    ASSERT_NE(planted, nullptr) << "the probe library is not beside the test program";
    // Gives back the reference taken two lines up. While it was held, the module would stay mapped
    // and the later GetModuleHandleW checks would find it.
    FreeLibrary(planted);
    ASSERT_EQ(GetModuleHandleW(L"torvel_probe.dll"), nullptr);
    constinit static rtl::TDelayedLibrary library(L"torvel_probe.dll");
    EXPECT_EQ(library.Proc<int (*)()>("TorvelProbe"), nullptr);
    EXPECT_EQ(library.Load(), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(GetModuleHandleW(L"torvel_probe.dll"), nullptr);
}

}  // namespace
