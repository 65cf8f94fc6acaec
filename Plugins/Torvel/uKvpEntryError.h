#pragma once
// How a failure of KvpInitializeV2 reaches the host. C++ exceptions cannot cross from this
// statically linked library into another module, so the entry raises a Windows structured
// exception instead, once everything of its own has been cleaned up:
//   ExceptionCode        kKvpEntryExceptionCode (non-continuable)
//   ExceptionInformation [0] the status (an HRESULT; E_FAIL when the error carried none)
//                        [1] the message, a NUL-terminated UTF-16 string valid while the
//                            exception is being dispatched (copy it in the handler)
//                        [2] the exception's class name, NUL-terminated ASCII, same lifetime
#include <windows.h>

inline constexpr DWORD kKvpEntryExceptionCode = 0xE04B5650;  // 'KVP' in the customer range
inline constexpr DWORD kKvpEntryExceptionArgs = 3;
