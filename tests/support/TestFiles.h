#pragma once
// Whole files as bytes, for tests that compare what was written; modules with resources of the test's making;
// the files of a corpus and the names of the tests made from them.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Handles.h"

namespace testsupport {
// None when the file cannot be opened.
std::optional<std::string> ReadFileBytes(const std::wstring& aPath);
// Raises nothing: a failure shows in what the test reads back.
bool WriteFileBytes(const std::wstring& aPath, const std::string& aBytes);
// A copy of this test program in aFolder with aBytes as the RCDATA resources aName and aId, loaded as data;
// none when it cannot be made.
rtl::UniqueModule ModuleWithResource(const std::wstring& aFolder, std::string_view aBytes, const wchar_t* aName,
                                     WORD aId);
// The names of the files that aPattern (a folder and a wildcard) finds, sorted; none when it finds none.
std::vector<std::wstring> SortedFileNames(const std::wstring& aPattern);
// A file name up to its first dot, as the name of the test of that file.
std::string FileStem(std::string_view aName);
std::string FileStem(std::wstring_view aName);
// The name generator of tests parameterised by a file name, or by a case whose file names it.
struct FileStemName {
    template <class Info>
    std::string operator()(const Info& aInfo) const {
        if constexpr (requires { aInfo.param.file; })
            return FileStem(aInfo.param.file);
        else
            return FileStem(aInfo.param);
    }
};
}
