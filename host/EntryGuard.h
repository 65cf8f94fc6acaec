#pragma once
// Calls a plug-in's entry and catches the structured exception by which a failing entry
// reports itself (see Plugins/Torvel/uKvpEntryError.h). Other exceptions pass on untouched.
#include <windows.h>

#include <string>

namespace kvhost {

struct TEntryFailure {
    HRESULT Status = S_OK;
    std::wstring Message;
    std::string ClassName;
};

// Runs aCall(aContext); true when it completed, false when the entry raised its error
// (aFailure then says what it was).
bool CallCatchingEntryError(void (*aCall)(void*), void* aContext, TEntryFailure& aFailure);

}  // namespace kvhost
