#pragma once
// Puts a function of ours in the place of one that a loaded module imports, for as long as the patch
// lives: the module's calls through its import table reach ours, which may call the original.
#include <windows.h>

#include <string>

namespace kvhost {

class TImportPatch {
public:
    // Raises when aModule does not import aFunction from aLibrary (names compared without case).
    TImportPatch(HMODULE aModule, const char* aLibrary, const char* aFunction, void* aReplacement);
    ~TImportPatch();
    TImportPatch(const TImportPatch&) = delete;
    TImportPatch& operator=(const TImportPatch&) = delete;

    // What the slot held before.
    void* Original() const noexcept { return original_; }

private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};

}  // namespace kvhost
