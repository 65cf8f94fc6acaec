// The library's start-up when memory runs out: whichever of its allocations fails, the start raises, DllMain
// refuses (LoadLibrary fails as for a library that would not initialise, the process goes on), nothing of the
// library stays, and the next load works. The allocations are those of operator new from DllMain on; they
// fail through the C runtime's malloc, which the plug-in binds to as it loads. The C runtime's own start
// before DllMain, and the toolchain's thread library, which takes its memory by malloc and calloc without
// checking or reporting all of it, are left alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/HostObjects.h"
#include "host/PluginLibrary.h"
#include "platform/rtl/Handles.h"
#include "tests/support/TestPaths.h"

namespace {

// Puts a function of ours in the place of one that a loaded library exports, for the modules that bind to it
// from then on, for as long as the patch lives.
class TExportPatch {
public:
    TExportPatch(HMODULE aLibrary, const char* aName, void* aReplacement)
        : base_(reinterpret_cast<uint8_t*>(aLibrary)),
          target_(reinterpret_cast<void*>(GetProcAddress(aLibrary, aName))) {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base_);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base_ + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
        const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base_ + dir.VirtualAddress);
        const auto* names = reinterpret_cast<const DWORD*>(base_ + exports->AddressOfNames);
        const auto* ordinals = reinterpret_cast<const WORD*>(base_ + exports->AddressOfNameOrdinals);
        auto* functions = reinterpret_cast<DWORD*>(base_ + exports->AddressOfFunctions);
        for (DWORD i = 0; i < exports->NumberOfNames && !slot_; ++i)
            if (std::strcmp(reinterpret_cast<const char*>(base_ + names[i]), aName) == 0)
                slot_ = &functions[ordinals[i]];
        if (!slot_) throw std::runtime_error(std::string("no export ") + aName);
        original_ = *slot_;
        // The address as the loader finds it: relative to the library, wrapping as 32-bit sums do.
        Put(static_cast<DWORD>(reinterpret_cast<uintptr_t>(aReplacement) - reinterpret_cast<uintptr_t>(base_)));
    }
    ~TExportPatch() { Put(original_); }
    TExportPatch(const TExportPatch&) = delete;
    TExportPatch& operator=(const TExportPatch&) = delete;

    // What the export led to, forwarded exports included.
    void* Original() const noexcept { return target_; }

private:
    void Put(DWORD aValue) {
        DWORD was = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &was);
        *slot_ = aValue;
        VirtualProtect(slot_, sizeof *slot_, was, &was);
    }
    uint8_t* base_;
    void* target_;
    DWORD* slot_ = nullptr;
    DWORD original_ = 0;
};

// From DllMain on (its first call tells), the allocation of this number (from 0) made from the call site
// failSite fails, once; -1: none does. Without that site, the allocations are counted by their call sites.
long failAt = -1;
void* failSite = nullptr;
long allocations = 0;
std::map<void*, long> sites;
bool inDllMain = false;
void* (__cdecl* realMalloc)(size_t) = nullptr;
BOOL(WINAPI* realDisableThreadLibraryCalls)(HMODULE) = nullptr;

void* __cdecl Malloc(size_t aSize) {
    void* const site = __builtin_return_address(0);
    if (inDllMain && !failSite) ++sites[site];
    if (inDllMain && site == failSite && allocations++ == failAt) {
        errno = ENOMEM;
        return nullptr;
    }
    return realMalloc(aSize);
}
BOOL WINAPI DisableThreadLibraryCalls(HMODULE aModule) {
    inDllMain = true;
    return realDisableThreadLibraryCalls(aModule);
}

template <typename F>
void Take(F& aReal, const TExportPatch& aPatch) {
    aReal = reinterpret_cast<F>(aPatch.Original());
}

// Every library the plug-in imports, loaded beforehand, so that only the plug-in binds to the patches.
std::vector<rtl::UniqueModule> LoadImportsOf(const std::wstring& aPath) {
    std::vector<rtl::UniqueModule> loaded;
    HMODULE image = LoadLibraryExW(aPath.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (!image) return loaded;
    const auto* base = reinterpret_cast<const uint8_t*>(image);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d)
        loaded.emplace_back(LoadLibraryA(reinterpret_cast<const char*>(base + d->Name)));
    FreeLibrary(image);
    return loaded;
}

TEST(LoadWithoutMemory, EveryFailedAllocationOfTheStartRefusesTheLoadAndTheNextLoadWorks) {
    testsupport::TempDir folder;
    const std::wstring path = folder.File(L"Torvel.plg");
    ASSERT_TRUE(CopyFileW(testsupport::PluginPath().c_str(), path.c_str(), FALSE));
    const auto imports = LoadImportsOf(path);
    ASSERT_FALSE(imports.empty());

    long needed = -1;
    {
        TExportPatch malloc(GetModuleHandleW(L"msvcrt.dll"), "malloc", reinterpret_cast<void*>(&Malloc));
        TExportPatch entered(GetModuleHandleW(L"kernel32.dll"), "DisableThreadLibraryCalls",
                             reinterpret_cast<void*>(&DisableThreadLibraryCalls));
        Take(realMalloc, malloc);
        Take(realDisableThreadLibraryCalls, entered);
        // A start without failures: operator new is the call site that allocates most.
        inDllMain = false;
        HMODULE module = LoadLibraryW(path.c_str());
        ASSERT_NE(module, nullptr);
        FreeLibrary(module);
        ASSERT_TRUE(inDllMain) << "DllMain was not reached";
        for (const auto& [site, count] : sites)
            if (!failSite || count > sites[failSite]) failSite = site;
        for (long at = 0; at < 100000 && needed < 0; ++at) {
            allocations = 0;
            inDllMain = false;
            failAt = at;
            module = LoadLibraryW(path.c_str());
            const DWORD error = GetLastError();
            failAt = -1;
            if (module) {
                EXPECT_LE(allocations, at) << "loaded with allocation " << at << " failed";
                needed = allocations;  // the start made fewer allocations than that: every one has failed once
                FreeLibrary(module);
                break;
            }
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_DLL_INIT_FAILED)) << "allocation " << at;
            EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr) << "allocation " << at;
        }
        failSite = nullptr;
        inDllMain = false;
    }
    EXPECT_GT(needed, 0) << "the start allocates nothing";

    // After all that, the library loads and starts as ever.
    kvhost::TPluginLibrary library(path);
    rtl::IntfPtr<IKalVex> host(new kvhost::TKalVex(std::make_shared<kvhost::THostScript>(), false));
    EXPECT_TRUE(library.Initialize(L"", 1033, host.Get()));
}

}  // namespace
