#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/uVsLogger.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "tests/foundation/LogCapture.h"

namespace {

std::wstring ThreadTag() { return rtl::Format(L"[%.8x]", {static_cast<uint32_t>(GetCurrentThreadId())}); }

// Date, time, level word, thread id, text.
std::wregex LinePattern(const std::wstring& aWord, const std::wstring& aText) {
    return std::wregex(L"\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} " + aWord + L"\\[[0-9A-F]{8}\\]: " + aText);
}

class RaisingOutput : public TVsLogOutput {
public:
    RaisingOutput() : TVsLogOutput(true) {}
    void Print(const std::wstring&, TVsLogLevel) override { throw rtl::Exception(L"output failed"); }
};

// Writes each line one character at a time into a shared text, yielding in between,
// so that two unguarded writers would mix their characters.
class SlowOutput : public TVsLogOutput {
public:
    explicit SlowOutput(std::wstring& aText) : TVsLogOutput(true), text_(aText) {}
    void Print(const std::wstring& aMessage, TVsLogLevel) override {
        for (wchar_t c : aMessage) {
            text_ += c;
            if (c == L'5') Sleep(0);
        }
        text_ += L'\n';
    }

private:
    std::wstring& text_;
};

struct LoggerWithCapture {
    TCaptureOutput::TSink Formatted, Bare;
    TVsLogger Log;
    LoggerWithCapture() {
        Log.AddOutput(std::make_unique<TCaptureOutput>(Formatted, true));
        Log.AddOutput(std::make_unique<TCaptureOutput>(Bare, false));
    }
};

}

TEST(Logger, DefaultThresholdPassesWarningsAndWorse) {
    struct Case {
        void (TVsLogger::*Call)(const std::wstring&);
        const wchar_t* Word;
        TVsLogLevel Level;
        bool Passes;
    };
    const Case cases[] = {
        {&TVsLogger::FatalError, L"FATAL ERROR", llFatalError, true},
        {&TVsLogger::Error, L"ERROR", llError, true},
        {&TVsLogger::Warning, L"WARNING", llWarning, true},
        {&TVsLogger::Info, L"INFO", llInfo, false},
        {&TVsLogger::Debug, L"DEBUG", llDebug, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Word);
        LoggerWithCapture t;
        EXPECT_EQ(t.Log.LogLevel(), llWarning);
        (t.Log.*c.Call)(L"hello");
        if (!c.Passes) {
            EXPECT_TRUE(t.Formatted.Lines.empty());
            EXPECT_TRUE(t.Bare.Lines.empty());
            continue;
        }
        ASSERT_EQ(t.Formatted.Lines.size(), 1u);
        EXPECT_TRUE(std::regex_match(t.Formatted.Lines[0].first, LinePattern(c.Word, L"hello")))
            << t.Formatted.Lines[0].first;
        EXPECT_NE(t.Formatted.Lines[0].first.find(ThreadTag()), std::wstring::npos);
        EXPECT_EQ(t.Formatted.Lines[0].second, c.Level);
        ASSERT_EQ(t.Bare.Lines.size(), 1u);
        EXPECT_EQ(t.Bare.Lines[0].first, L"hello");
        EXPECT_EQ(t.Bare.Lines[0].second, c.Level);
    }
}

TEST(Logger, FormatsOnlyWithArguments) {
    LoggerWithCapture t;
    t.Log.Error(L"100% done %d");
    t.Log.Error(L"%d%% of %s", {42, L"work"});
    EXPECT_EQ(t.Bare.Texts(), (std::vector<std::wstring>{L"100% done %d", L"42% of work"}));
    EXPECT_THROW(t.Log.Warning(L"%d", {L"not a number"}), rtl::EConvertError);
}

TEST(Logger, PrintIgnoresThresholdAndPrefix) {
    LoggerWithCapture t;
    t.Log.Print(L"raw %", llDebug);
    t.Log.Print(L"raw %s", {L"formatted"}, llInfo);
    EXPECT_EQ(t.Formatted.Texts(), (std::vector<std::wstring>{L"raw %", L"raw formatted"}));
    EXPECT_EQ(t.Bare.Texts(), t.Formatted.Texts());
    EXPECT_EQ(t.Formatted.Lines[0].second, llDebug);
}

TEST(Logger, WithoutOutputsAcceptsEverything) {
    TVsLogger log;
    log.FatalError(L"a");
    log.Debug(L"b %d", {1});
    log.Print(L"c", llError);
    EXPECT_EQ(log.OutputCount(), 0);
    EXPECT_THROW(log.GetOutput(0), rtl::EListError);
}

TEST(Logger, RaisingOutputSkipsLaterOutputsAndReleasesTheLock) {
    TCaptureOutput::TSink sink;
    TVsLogger log;
    log.AddOutput(std::make_unique<RaisingOutput>());
    log.AddOutput(std::make_unique<TCaptureOutput>(sink, true));
    EXPECT_THROW(log.Error(L"x"), rtl::Exception);
    EXPECT_TRUE(sink.Lines.empty());
    EXPECT_TRUE(log.GetOutput(1).ExpectsFormattedMessages());
    // Another thread can still log: the lock was left.
    std::thread other([&] { EXPECT_THROW(log.Print(L"y", llError), rtl::Exception); });
    other.join();
}

TEST(Logger, LinesOfTwoThreadsNeverInterleave) {
    std::wstring text;
    TVsLogger log;
    log.AddOutput(std::make_unique<SlowOutput>(text));
    std::atomic<bool> go{false};
    auto writer = [&](wchar_t aMark) {
        while (!go) Sleep(0);
        const std::wstring body(40, aMark);
        for (int i = 0; i < 300; ++i) log.Error(L"%s 0123456789 %s", {body, body});
    };
    std::thread a(writer, L'a'), b(writer, L'b');
    go = true;
    a.join();
    b.join();

    const std::wregex line(L"\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} ERROR\\[[0-9A-F]{8}\\]: (a{40} 0123456789 a{40}|b{40} 0123456789 b{40})");
    size_t count = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L'\n', start);
        ASSERT_NE(end, std::wstring::npos);
        std::wstring one = text.substr(start, end - start);
        ASSERT_TRUE(std::regex_match(one, line)) << one;
        ++count;
        start = end + 1;
    }
    EXPECT_EQ(count, 600u);
}

TEST(CriticalSection, TryEnterFailsWhileAnotherThreadHoldsIt) {
    TVsCriticalSection lock;
    lock.Enter();
    bool taken = true;
    std::thread([&] { taken = lock.TryEnter(); }).join();
    EXPECT_FALSE(taken);
    lock.Leave();
    std::thread([&] {
        taken = lock.TryEnter();
        if (taken) lock.Leave();
    }).join();
    EXPECT_TRUE(taken);
    // The owner may take it again.
    EXPECT_TRUE(lock.TryEnter());
    lock.Leave();
}
