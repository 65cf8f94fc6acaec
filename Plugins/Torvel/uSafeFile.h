#pragma once
// Writing a file so that readers never see half of it: the content goes to a file beside the
// target, which then replaces the target in one step. On any failure the target is untouched.
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Handles.h"

class TReplacingFile {
public:
    // Creates the file beside aPath; raises when it cannot.
    explicit TReplacingFile(std::wstring aPath);
    // A file that was not committed is deleted.
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    rtl::TStream& Stream() noexcept { return stream_; }
    // Flushes the content to the disk and moves it over the target; raises when either fails.
    void Commit();

private:
    std::wstring path_;
    std::wstring temp_;
    rtl::UniqueFile file_;
    rtl::THandleStream stream_;
};
