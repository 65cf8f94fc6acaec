#pragma once
// Collects what the crash reporter is handed while it lives.
#include <vector>

#include "platform/crash/CrashReporter.h"

namespace testsupport {

class CrashCapture {
public:
    CrashCapture() : previous_(crash::SetReportSink([this](const crash::TCrashReport& r) { reports.push_back(r); })) {}
    ~CrashCapture() { crash::SetReportSink(previous_); }
    CrashCapture(const CrashCapture&) = delete;
    CrashCapture& operator=(const CrashCapture&) = delete;
    std::vector<crash::TCrashReport> reports;

private:
    crash::TReportSink previous_;
};

}  // namespace testsupport
