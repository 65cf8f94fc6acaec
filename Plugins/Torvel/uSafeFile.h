#pragma once
// Writing a file so that readers never see half of it: the content goes to a file beside the
// target, which then replaces the target in one step. On any failure the target is untouched.
#include <functional>
#include <string>

#include "platform/rtl/Classes.h"

void WriteFileReplacing(const std::wstring& aPath, const std::function<void(rtl::TStream&)>& aWrite);
