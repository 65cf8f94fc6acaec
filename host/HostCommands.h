#pragma once
// The commands of kvhost, separate from its main so that tests can run them in-process too.
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace kvhost {

// A command line that cannot be understood.
class EUsageError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

struct TCommandLine {
    std::wstring Command;  // info, extensions, export, about
    std::wstring Plugin;
    std::wstring Plan;
    std::wstring Out;
    std::optional<int32_t> LanguageId;  // none: the user's interface language
    uint32_t Window = 0;
    std::optional<uint32_t> CloseAfterMs;  // about: none leaves the box to its user
    std::wstring ShotFile;                 // about: the box's picture, taken as it is closed
};

// The registry root the stand-in host hands its plug-ins.
inline constexpr wchar_t kHostRegRoot[] = L"Software\\KalVex\\Plugins";

TCommandLine ParseCommandLine(const std::vector<std::wstring>& aArgs);

// Runs the command; what it prints goes to aOut as UTF-8. Gives the exit code.
// Raises for a plug-in that cannot be loaded or a plan that cannot be read.
int RunCommand(const TCommandLine& aLine, std::string& aOut);

}  // namespace kvhost
