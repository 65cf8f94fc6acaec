#include "platform/crash/CrashReporter.h"

#include <windows.h>

#include <exception>
#include <mutex>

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
        TCrashReport report;
        try {
            std::exception_ptr current = std::current_exception();
            if (current) std::rethrow_exception(current);
            report.Message = L"No exception is being handled";
        } catch (const rtl::Exception& e) {
            report.ClassName = e.ClassName();
            report.Message = e.Message();
        } catch (const std::exception& e) {
            report.ClassName = "std::exception";
            report.Message = rtl::Utf8ToWide(e.what());
        } catch (...) {
            report.Message = L"Unknown exception";
        }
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
