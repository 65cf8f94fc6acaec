// plant_fault KIND: plants one fault of the kind the hardened build must stop, and tells how it ended.
//   index     an index one past a vector's end           stopped by the checked containers (abort, exit code 3)
//   overflow  a signed addition that overflows           stopped by the undefined-behaviour trap
//   stack     a copy past the end of a local buffer      stopped by the stack canary's trap
//   heap      one byte written past a heap allocation    seen by the heap check: exit code kHeapDamageSeen
//   sound     the same operations, each within bounds    runs to its end
// An unhandled exception ends the process with its code as the exit code. A fault that goes unnoticed ends
// with kSurvived.
#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/hardening/PlantFault.h"
#include "tests/support/HeapCheck.h"

namespace {

LONG WINAPI ExitWithExceptionCode(EXCEPTION_POINTERS* aException) {
    ExitProcess(aException->ExceptionRecord->ExceptionCode);
}

// Reached through pointers the compiler cannot see through, so that no check is proven away or done early.
void* (*volatile copyBytes)(void*, const void*, size_t) = std::memcpy;
void* (*volatile allocate)(size_t) = std::malloc;

__attribute__((noinline)) int Add(int a, int b) { return a + b; }

__attribute__((noinline)) char Smash(const char* aSource, size_t aCount) {
    char buffer[8];
    copyBytes(buffer, aSource, aCount);
    return buffer[0];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(ExitWithExceptionCode);
    const std::wstring kind = argc > 1 ? argv[1] : L"";
    volatile size_t index = 3;
    volatile int large = INT_MAX;
    volatile size_t length = 40;
    if (kind == L"index") {
        std::vector<int> values(3);
        std::printf("%d\n", values[index]);
    } else if (kind == L"overflow") {
        std::printf("%d\n", Add(large, 1));
    } else if (kind == L"stack") {
        char source[64];
        std::memset(source, 'x', sizeof source);
        std::printf("%c\n", Smash(source, length));
    } else if (kind == L"heap") {
        auto* block = static_cast<volatile char*>(allocate(13));
        block[index + 10] = 1;
        if (!testsupport::HeapsValid()) return kHeapDamageSeen;
    } else if (kind == L"sound") {
        std::vector<int> values(4);
        char source[8] = {'x'};
        auto* block = static_cast<volatile char*>(allocate(13));
        block[index + 9] = 1;
        std::printf("%d %d %c\n", values[index], Add(large - 1, 1), Smash(source, sizeof source));
        if (!testsupport::HeapsValid()) return kHeapDamageSeen;
    } else {
        return kUnknownFault;
    }
    return kSurvived;
}
