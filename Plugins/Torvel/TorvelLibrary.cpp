// The plug-in library: its load and unload, and the exported entry.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" __declspec(dllexport) HRESULT __stdcall KvpInitializeV2(void** aPlugin, const wchar_t*, int, void*) {
    if (aPlugin) *aPlugin = nullptr;
    return E_NOTIMPL;
}
