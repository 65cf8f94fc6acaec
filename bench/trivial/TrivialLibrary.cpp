// The smallest library of this toolchain and these options: the start benchmark's yardstick.
#include <windows.h>

extern "C" __declspec(dllexport) int __stdcall TrivialEntry(int aValue) { return aValue + 1; }
