// The library's start when memory runs out: whichever of its allocations fails while it loads, the load is
// refused (LoadLibrary fails, the process goes on), nothing of it stays, and the next load works. The
// allocations fail through the C runtime's exports, which the plug-in binds to as it loads.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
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
        : base_(reinterpret_cast<uint8_t*>(aLibrary)) {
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

    void* Original() const noexcept { return base_ + original_; }

private:
    void Put(DWORD aValue) {
        DWORD was = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &was);
        *slot_ = aValue;
        VirtualProtect(slot_, sizeof *slot_, was, &was);
    }
    uint8_t* base_;
    DWORD* slot_ = nullptr;
    DWORD original_ = 0;
};

// The allocation of this number (from 0) fails, once; -1: none does. Counts every allocation meanwhile.
long failAt = -1;
long allocations = 0;
void* (__cdecl* realMalloc)(size_t) = nullptr;
void* (__cdecl* realCalloc)(size_t, size_t) = nullptr;
void* (__cdecl* realRealloc)(void*, size_t) = nullptr;

bool Fails() { return allocations++ == failAt; }
void* __cdecl Malloc(size_t aSize) { return Fails() ? (errno = ENOMEM, nullptr) : realMalloc(aSize); }
void* __cdecl Calloc(size_t aCount, size_t aSize) {
    return Fails() ? (errno = ENOMEM, nullptr) : realCalloc(aCount, aSize);
}
void* __cdecl Realloc(void* aBlock, size_t aSize) {
    return aSize && Fails() ? (errno = ENOMEM, nullptr) : realRealloc(aBlock, aSize);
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

    const HMODULE crt = GetModuleHandleW(L"msvcrt.dll");
    long needed = -1;
    int refused = 0;
    {
        TExportPatch malloc(crt, "malloc", reinterpret_cast<void*>(&Malloc));
        TExportPatch calloc(crt, "calloc", reinterpret_cast<void*>(&Calloc));
        TExportPatch realloc(crt, "realloc", reinterpret_cast<void*>(&Realloc));
        Take(realMalloc, malloc);
        Take(realCalloc, calloc);
        Take(realRealloc, realloc);
        for (long at = 0; at < 100000 && needed < 0; ++at) {
            allocations = 0;
            failAt = at;
            HMODULE module = LoadLibraryW(path.c_str());
            const DWORD error = GetLastError();
            failAt = -1;
            if (module && allocations <= at) {
                needed = allocations;  // the start-up made fewer allocations than that: it has seen them all
                FreeLibrary(module);
                break;
            }
            if (module) {
                // A failure that the C runtime's own start absorbs (its exit table grows later).
                FreeLibrary(module);
                continue;
            }
            // The start raised and DllMain refused. The toolchain's thread library does not check its own
            // allocations (pthread_once, reached by the frame registration before DllMain and by the first
            // guarded static): it faults, and the loader refuses the library for the fault.
            EXPECT_TRUE(error == ERROR_DLL_INIT_FAILED || error == ERROR_NOACCESS)
                << "allocation " << at << ": " << error;
            refused += error == ERROR_DLL_INIT_FAILED;
            EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr) << "allocation " << at;
        }
    }
    EXPECT_GT(needed, 0) << "the start allocates nothing through the C runtime";
    EXPECT_GT(refused, 0) << "DllMain never refused";

    // After all that, the library loads and starts as ever.
    kvhost::TPluginLibrary library(path);
    rtl::IntfPtr<IKalVex> host(new kvhost::TKalVex(std::make_shared<kvhost::THostScript>(), false));
    EXPECT_TRUE(library.Initialize(L"", 1033, host.Get()));
}

}  // namespace
