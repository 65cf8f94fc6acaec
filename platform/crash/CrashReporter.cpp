#include "platform/crash/CrashReporter.h"

#include <windows.h>

#include <mutex>

#include "platform/rtl/ExceptionInfo.h"
#include "platform/rtl/SysUtils.h"

namespace crash {

namespace {
std::mutex sinkLock;
TReportSink& Sink() {
    static TReportSink sink;
    return sink;
}
}

TReportSink SetReportSink(TReportSink sink) {
    std::lock_guard<std::mutex> guard(sinkLock);
    TReportSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

void HandleException() noexcept {
    try {
        rtl::TExceptionInfo info = rtl::CurrentExceptionInfo();
        TCrashReport report{std::move(info.ClassName), std::move(info.Message)};
        std::wstring line = L"Exception " + rtl::Utf8ToWide(report.ClassName) + L": " + report.Message + L"\n";
        OutputDebugStringW(line.c_str());
        TReportSink sink;
        {
            std::lock_guard<std::mutex> guard(sinkLock);
            sink = Sink();
        }
        if (sink) sink(report);
    } catch (...) {
        // The reporter itself must never throw into its caller.
    }
}

}
