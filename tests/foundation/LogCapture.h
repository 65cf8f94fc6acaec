#pragma once
// A log output that keeps what it receives, for tests.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/uVsLogger.h"

class TCaptureOutput : public TVsLogOutput {
public:
    struct TSink {
        std::mutex Lock;
        std::vector<std::pair<std::wstring, TVsLogLevel>> Lines;
        std::vector<std::wstring> Texts() {
            std::lock_guard<std::mutex> guard(Lock);
            std::vector<std::wstring> texts;
            for (auto& line : Lines) texts.push_back(line.first);
            return texts;
        }
        void Clear() {
            std::lock_guard<std::mutex> guard(Lock);
            Lines.clear();
        }
    };

    TCaptureOutput(TSink& aSink, bool aExpectsFormattedMessages) : TVsLogOutput(aExpectsFormattedMessages), sink_(aSink) {}
    void Print(const std::wstring& aMessage, TVsLogLevel aLevel) override {
        std::lock_guard<std::mutex> guard(sink_.Lock);
        sink_.Lines.emplace_back(aMessage, aLevel);
    }

private:
    TSink& sink_;
};

// What the global application information's logger receives from now on (one formatted output,
// added on first use and kept for the rest of the process).
TCaptureOutput::TSink& GlobalLogCapture();
