#pragma once
// The crash reporter: accepts the exception being handled, reports it and returns.
// It never ends the process; the report goes to the debug output and to a sink that can be replaced.
#include <functional>
#include <string>

namespace crash {

struct TCrashReport {
    std::string ClassName;   // exception class, "" when unknown
    std::wstring Message;    // exception text
};

using TReportSink = std::function<void(const TCrashReport&)>;

// Reports the exception currently being handled; call it from inside a catch block.
void HandleException() noexcept;

// Replaces the sink; gives the previous one. An empty sink reports to the debug output only.
TReportSink SetReportSink(TReportSink sink);

}
