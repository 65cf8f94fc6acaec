// Started by the tests as another process: hands the windows named on its command line the library's
// messages with addresses of its choosing, sent and posted, and checks what the windows answer.
// Exit code 0: every message was answered 0, the query as a language-aware control too (the library's
// messages are calls inside the process, never window messages); 1: bad arguments; 2: a window did not
// answer in time; 3: a wrong answer.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "localisation/language/RQWMessages.h"

namespace {

// Addresses that mean nothing in the other process, or point at whatever lies there.
constexpr ULONG_PTR kAddresses[] = {0x10, 0x7FFE0000, 0xDEADBEEF};

int Send(HWND aWindow, UINT aMsg, WPARAM aW, LPARAM aL, LRESULT aExpected) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(aWindow, aMsg, aW, aL, SMTO_ABORTIFHUNG, 10000, &answer)) {
        std::fwprintf(stderr, L"no answer to 0x%04X\n", aMsg);
        return 2;
    }
    if (static_cast<LRESULT>(answer) != aExpected) {
        std::fwprintf(stderr, L"0x%04X answered %ld, not %ld\n", aMsg, static_cast<long>(answer),
                      static_cast<long>(aExpected));
        return 3;
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 1;
    for (int i = 1; i < argc; ++i) {
        auto window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::wcstoull(argv[i], nullptr, 10)));
        if (!IsWindow(window)) return 1;
        for (ULONG_PTR address : kAddresses) {
            if (int r = Send(window, WM_RQW_GETKEYTEXT, 0, static_cast<LPARAM>(address), 0)) return r;
            PostMessageW(window, WM_RQW_GETKEYTEXT, 0, static_cast<LPARAM>(address));
            for (UINT msg = WM_RQW_SETCAPTION; msg <= WM_RQW_GETMANAGER; ++msg) {
                if (int r = Send(window, msg, address, static_cast<LPARAM>(address), 0)) return r;
                PostMessageW(window, msg, address, static_cast<LPARAM>(address));
            }
        }
        if (int r = Send(window, WM_RQW_QUERYAWARE, 0, 0, 0)) return r;
    }
    return 0;
}
