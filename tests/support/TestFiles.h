#pragma once
// Whole files as bytes, for tests that compare what was written.
#include <optional>
#include <string>

namespace testsupport {
// None when the file cannot be opened.
std::optional<std::string> ReadFileBytes(const std::wstring& aPath);
// Raises nothing: a failure shows in what the test reads back.
bool WriteFileBytes(const std::wstring& aPath, const std::string& aBytes);
}
