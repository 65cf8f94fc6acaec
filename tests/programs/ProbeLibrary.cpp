// A library that no system folder holds, put beside the test programs: what a planted copy of a system
// library would be to a module that loads libraries by bare name.
#include <windows.h>

extern "C" __declspec(dllexport) int TorvelProbe() { return 42; }
