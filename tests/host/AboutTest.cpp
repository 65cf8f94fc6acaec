// The About box through the real library, opened over a host window and closed by the host's watcher.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "host/AboutWatcher.h"
#include "host/HostObjects.h"
#include "host/MessageBoxWatcher.h"
#include "host/PluginLibrary.h"
#include "platform/rtl/WideString.h"
#include "tests/host/LoadedPlugin.h"
#include "tests/support/GdiObjects.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/LoopSteps.h"
#include "tests/support/TestPaths.h"

namespace {

// A top-level window standing for the host's main window.
struct THostWindow {
    HWND handle = CreateWindowW(L"STATIC", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 600, 400, nullptr,
                                nullptr, nullptr, nullptr);
    ~THostWindow() { DestroyWindow(handle); }
    uint32_t Id() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }
};

// The box the plug-in shows on this thread: the foreground window belongs to whichever process of a
// parallel run came last, so the box is found among this thread's own windows.
struct TBoxSearch {
    HWND owner, found = nullptr;
};
BOOL CALLBACK TakeVisibleWindow(HWND aWindow, LPARAM aSearch) {
    auto& s = *reinterpret_cast<TBoxSearch*>(aSearch);
    if (aWindow == s.owner || !IsWindowVisible(aWindow)) return TRUE;
    s.found = aWindow;
    return FALSE;
}
HWND ThisThreadsBox(HWND aOwner) {
    TBoxSearch search{aOwner};
    EnumThreadWindows(GetCurrentThreadId(), &TakeVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct TAboutRun {
    TKvpResult Result = vprFailed;
    HRESULT Status = E_FAIL;
    int Boxes = 0;
    std::optional<kvhost::TAboutReading> Reading;
    std::vector<kvhost::TSeenBox> MessageBoxes;
};

using testsupport::TDuringTheLoop;

class AboutTest : public LoadedPluginTest {
protected:
    rtl::IntfPtr<IKvPlugin> Start(kvhost::TPluginLibrary& aLibrary, const std::wstring& aRoot, int32_t aLanguage) {
        host_ = rtl::IntfPtr<IKalVex>(new kvhost::TKalVex(script_, false));
        return aLibrary.Initialize(aRoot, aLanguage, host_.Get());
    }
    TAboutRun About(kvhost::TPluginLibrary& aLibrary, IKvPlugin* aPlugin, unsigned aCloseAfterMs = 100) {
        TAboutRun run;
        kvhost::TMessageBoxWatcher boxes;
        kvhost::TAboutWatcher watcher(aLibrary.Handle(), owner_.handle, aCloseAfterMs);
        run.Status = aPlugin->About(owner_.Id(), &run.Result);
        run.Boxes = watcher.Boxes();
        run.Reading = watcher.Reading();
        run.MessageBoxes = boxes.Take();
        return run;
    }
    static void Finalize(IKvPlugin* aPlugin) {
        TKvpResult r;
        aPlugin->Finalize(&r);
    }

    kvhost::THostScriptPtr script_ = std::make_shared<kvhost::THostScript>();
    rtl::IntfPtr<IKalVex> host_;
    THostWindow owner_;
    testsupport::TestRegistryKey root_;
};

TEST_F(AboutTest, ASecondCallWhileTheBoxIsUpLeavesTheOneBoxInPlace) {
    auto plugin = Start(*library_, root_.Path(), 1033);
    std::optional<TKvpResult> inner;
    HWND boxDuring = nullptr;
    TDuringTheLoop during([&] {
        boxDuring = ThisThreadsBox(owner_.handle);
        ASSERT_NE(boxDuring, nullptr) << "no box is up";
        TKvpResult r = vprFailed;
        EXPECT_EQ(plugin->About(owner_.Id(), &r), S_OK);
        inner = r;
        EXPECT_TRUE(IsWindow(boxDuring)) << "the open box was not freed";
    });
    TAboutRun run = About(*library_, plugin.Get(), 400);
    ASSERT_TRUE(inner);
    EXPECT_EQ(*inner, vprOK);
    EXPECT_EQ(run.Result, vprOK);
    EXPECT_EQ(run.Boxes, 1);
    ASSERT_TRUE(run.Reading);
    EXPECT_EQ(run.Reading->Title, L"About...");
    // Once closed, the next call opens a box again.
    EXPECT_EQ(About(*library_, plugin.Get()).Boxes, 1);
    Finalize(plugin.Get());
}

// The captions of ids 1, 2, 3 and 5 in Polish, which are also those the form stores.
const std::initializer_list<const wchar_t*> kPolishCaptions = {L"Wtyczka dla programu KalVex", L"Autor:",
                                                               L"Prawa autorskie:", L"OK"};

void ExpectTexts(const kvhost::TAboutReading& aReading, std::initializer_list<const wchar_t*> aTexts, bool aShown) {
    for (const wchar_t* text : aTexts) {
        const bool shown = std::any_of(aReading.Texts.begin(), aReading.Texts.end(),
                                       [&](const kvhost::TBoxText& t) { return t.Text == text; });
        EXPECT_EQ(shown, aShown) << rtl::WideToUtf8(text);
    }
}

TEST_F(AboutTest, ALanguageChangeWhileTheBoxIsUpChangesItsWordsAtOnce) {
    auto plugin = Start(*library_, root_.Path(), 1033);
    TDuringTheLoop during([&] { EXPECT_EQ(plugin->SetLanguageId(1045), S_OK); });
    TAboutRun run = About(*library_, plugin.Get(), 400);
    ASSERT_TRUE(run.Reading);
    const kvhost::TAboutReading& r = *run.Reading;
    EXPECT_EQ(r.Title, L"O wtyczce...");
    EXPECT_EQ(r.VersionLine, L"Wersja 1.0.0.1");
    ExpectTexts(r, kPolishCaptions, true);
    ExpectTexts(r, {L"Plug-in for KalVex", L"Author:", L"Copyright:", L"Version 1.0.0.1"}, false);
    Finalize(plugin.Get());
}

struct TRootCase {
    const char* Name;
    std::wstring (*Root)(const testsupport::TestRegistryKey&);
};

class AboutRootTest : public AboutTest, public ::testing::WithParamInterface<TRootCase> {};

// The placement cannot be stored, so every close raises on its way: the box still closes, and the
// error does not come up to the user as a box of its own.
TEST_P(AboutRootTest, TheBoxStillOpensAndCloses) {
    auto plugin = Start(*library_, GetParam().Root(root_), 1033);
    TAboutRun run = About(*library_, plugin.Get());
    EXPECT_EQ(run.Status, S_OK);
    EXPECT_EQ(run.Result, vprOK);
    EXPECT_EQ(run.Boxes, 1);
    ASSERT_TRUE(run.Reading);
    EXPECT_EQ(run.Reading->VersionLine, L"Version 1.0.0.1");
    EXPECT_TRUE(run.MessageBoxes.empty());
    Finalize(plugin.Get());
}

INSTANTIATE_TEST_SUITE_P(
    Roots, AboutRootTest,
    ::testing::Values(TRootCase{"Empty", [](const testsupport::TestRegistryKey&) { return std::wstring(); }},
                      // A key name longer than the registry takes.
                      TRootCase{"Unwritable",
                                [](const testsupport::TestRegistryKey& k) { return k.Path() + L"\\" + std::wstring(300, L'k'); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A window made on this thread while the hook is in place.
class TWindowsMade {
public:
    TWindowsMade() : hook_(SetWindowsHookExW(WH_CBT, &Count, nullptr, GetCurrentThreadId())) { made_ = 0; }
    ~TWindowsMade() { UnhookWindowsHookEx(hook_); }
    int Made() const { return made_; }

private:
    static LRESULT CALLBACK Count(int aCode, WPARAM aW, LPARAM aL) {
        if (aCode == HCBT_CREATEWND) ++made_;
        return CallNextHookEx(nullptr, aCode, aW, aL);
    }
    static inline int made_ = 0;
    HHOOK hook_;
};

TEST_F(AboutTest, WithoutItsLanguageModuleTheCallAnswersAnExceptionAndMakesNoWindow) {
    auto plugin = Start(*library_, root_.Path(), 1033);
    Finalize(plugin.Get());
    TWindowsMade made;
    TAboutRun run = About(*library_, plugin.Get());
    EXPECT_EQ(run.Status, S_OK);
    EXPECT_EQ(run.Result, vprException);
    EXPECT_EQ(run.Boxes, 0);
    EXPECT_EQ(made.Made(), 0);
}

// A copy of the built plug-in in aFolder, another library to the system than the one the suite holds;
// with aLanguage its language file beside it.
std::wstring CopyOfThePlugin(const testsupport::TempDir& aFolder, bool aLanguage) {
    const std::wstring path = aFolder.File(L"Torvel.plg");
    EXPECT_TRUE(CopyFileW(testsupport::PluginPath().c_str(), path.c_str(), FALSE));
    if (aLanguage) {
        EXPECT_TRUE(CopyFileW((testsupport::BuildDir() + L"\\Torvel.mld").c_str(),
                              aFolder.File(L"Torvel.mld").c_str(), FALSE));
    }
    return path;
}

// Without its language file the box has no words: the title is the dots, the version line starts with
// its space and the captions are the stored ones.
TEST_F(AboutTest, WithoutALanguageFileTheBoxKeepsItsStoredCaptions) {
    testsupport::TempDir folder;
    const std::wstring path = CopyOfThePlugin(folder, false);
    std::optional<TAboutRun> run;
    {
        kvhost::TPluginLibrary alone(path);
        auto plugin = Start(alone, root_.Path(), 1033);
        run = About(alone, plugin.Get());
        Finalize(plugin.Get());
    }
    ASSERT_TRUE(run->Reading);
    const kvhost::TAboutReading& r = *run->Reading;
    EXPECT_EQ(r.Title, L"...");
    EXPECT_EQ(r.VersionLine, L" 1.0.0.1");
    ExpectTexts(r, kPolishCaptions, true);
}

size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage;
}

// Windows of this process that are still there: this thread's top-level ones with their children, and
// the message-only ones.
int WindowCount() {
    int n = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) WINAPI -> BOOL {
            auto* count = reinterpret_cast<int*>(p);
            ++*count;
            EnumChildWindows(
                w, [](HWND, LPARAM q) WINAPI -> BOOL { return ++*reinterpret_cast<int*>(q), TRUE; }, p);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&n));
    for (HWND w = nullptr; (w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr));) {
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        if (process == GetCurrentProcessId()) ++n;
    }
    return n;
}

TEST_F(AboutTest, AHundredOpenAndCloseCyclesLeakNoObjectsAndNoMemory) {
    auto plugin = Start(*library_, root_.Path(), 1033);
    // The first box fills what is made once: window classes, fonts, the logo's tables, and what the system
    // keeps for an active and an inactive caption, since other processes' windows may take the activation.
    {
        const HWND elsewhere = CreateWindowW(L"STATIC", L"Elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                                             100, nullptr, nullptr, nullptr, nullptr);
        TDuringTheLoop during([&] { SetForegroundWindow(elsewhere); });
        ASSERT_EQ(About(*library_, plugin.Get(), 300).Boxes, 1);
        DestroyWindow(elsewhere);
    }
    const HANDLE self = GetCurrentProcess();
    const DWORD gdi = GetGuiResources(self, GR_GDIOBJECTS), user = GetGuiResources(self, GR_USEROBJECTS);
    const int gdiLeft = testsupport::GdiObjectsLeft();
    const int windows = WindowCount();
    const size_t memory = PrivateBytes();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(About(*library_, plugin.Get(), 0).Result, vprOK) << i;
    EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), gdi);
    EXPECT_EQ(GetGuiResources(self, GR_USEROBJECTS), user);
    EXPECT_GE(testsupport::GdiObjectsLeft(), gdiLeft);
    EXPECT_EQ(WindowCount(), windows);
    EXPECT_LT(PrivateBytes(), memory + 1024 * 1024);
    Finalize(plugin.Get());
}

// The host's timer calls Finalize while the box is up: the box goes, About returns to the host, whose
// window works again, and the plug-in can be started and show its box once more.
TEST_F(AboutTest, FinalizeFromInsideTheBoxEndsItAndTheHostGoesOn) {
    auto plugin = Start(*library_, root_.Path(), 1033);
    std::optional<TKvpResult> finalized;
    bool boxWasUp = false;
    TDuringTheLoop during([&] {
        boxWasUp = ThisThreadsBox(owner_.handle) != nullptr;
        TKvpResult r = vprFailed;
        EXPECT_EQ(plugin->Finalize(&r), S_OK);
        finalized = r;
    });
    TAboutRun run;
    {
        testsupport::TWatchdog watchdog(30000, "About after a Finalize from inside its loop");
        run = About(*library_, plugin.Get(), 20000);
    }
    EXPECT_TRUE(boxWasUp);
    EXPECT_EQ(finalized, std::optional<TKvpResult>(vprOK));
    EXPECT_EQ(run.Status, S_OK);
    EXPECT_EQ(run.Result, vprOK);
    EXPECT_EQ(ThisThreadsBox(owner_.handle), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner_.handle));
    EXPECT_TRUE(run.MessageBoxes.empty());
    EXPECT_TRUE(testsupport::HeapsValid());

    TKvpResult again = vprFailed;
    ASSERT_EQ(plugin->Initialize(rtl::WideString(root_.Path()).Get(), 1033, host_.Get(), &again), S_OK);
    ASSERT_EQ(again, vprOK);
    TAboutRun next = About(*library_, plugin.Get());
    EXPECT_EQ(next.Result, vprOK);
    EXPECT_EQ(next.Boxes, 1);
    ASSERT_TRUE(next.Reading);
    EXPECT_EQ(next.Reading->Title, L"About...");
    Finalize(plugin.Get());
}

class AboutUnloadTest;
struct TUnloadCase {
    const char* Name;
    // What the host does with the plug-in before it unloads it.
    void (*Before)(AboutUnloadTest&, kvhost::TPluginLibrary&, IKvPlugin*);
};

class AboutUnloadTest : public AboutTest, public ::testing::WithParamInterface<TUnloadCase> {
public:
    using AboutTest::About;
    using AboutTest::Finalize;
};

// The library is unloaded and loaded again at the same place, as a host that reloads its plug-ins
// does: whatever the first load left behind, the second shows its box.
TEST_P(AboutUnloadTest, TheNextLoadShowsTheBox) {
    testsupport::TempDir folder;
    const std::wstring path = CopyOfThePlugin(folder, true);
    HMODULE first = nullptr;
    {
        kvhost::TPluginLibrary library(path);
        first = library.Handle();
        auto plugin = Start(library, root_.Path(), 1033);
        GetParam().Before(*this, library, plugin.Get());
    }
    ASSERT_EQ(GetModuleHandleW(path.c_str()), nullptr) << "the copy is still loaded";
    kvhost::TPluginLibrary library(path);
    ASSERT_EQ(library.Handle(), first) << "the reload lies elsewhere, so it proves nothing";
    auto plugin = Start(library, root_.Path(), 1033);
    TAboutRun run = About(library, plugin.Get());
    EXPECT_EQ(run.Result, vprOK);
    EXPECT_EQ(run.Boxes, 1);
    Finalize(plugin.Get());
    EXPECT_TRUE(testsupport::HeapsValid());
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, AboutUnloadTest,
    ::testing::Values(
        TUnloadCase{"AboutWithoutFinalize",
                    [](AboutUnloadTest& t, kvhost::TPluginLibrary& l, IKvPlugin* p) {
                        EXPECT_EQ(t.About(l, p).Boxes, 1);
                    }},
        TUnloadCase{"AboutAfterFinalize",
                    [](AboutUnloadTest& t, kvhost::TPluginLibrary& l, IKvPlugin* p) {
                        AboutUnloadTest::Finalize(p);
                        EXPECT_EQ(t.About(l, p).Result, vprException);
                    }},
        TUnloadCase{"NothingAtAll", [](AboutUnloadTest&, kvhost::TPluginLibrary&, IKvPlugin*) {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The system libraries loaded in this process now, by file name.
std::set<std::wstring> LoadedSystemLibraries() {
    HMODULE modules[1024];
    DWORD bytes = 0;
    EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &bytes);
    wchar_t folder[MAX_PATH];
    const std::wstring system(folder, GetSystemDirectoryW(folder, MAX_PATH));
    std::set<std::wstring> names;
    for (DWORD i = 0; i < bytes / sizeof(HMODULE); ++i) {
        wchar_t path[MAX_PATH];
        const std::wstring p(path, GetModuleFileNameW(modules[i], path, MAX_PATH));
        if (p.size() > system.size() && _wcsnicmp(p.c_str(), system.c_str(), system.size()) == 0) {
            std::wstring name = p.substr(system.size() + 1);
            CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
            names.insert(std::move(name));
        }
    }
    return names;
}

// Only Finalize frees the libraries the plug-in loaded on first use: an unload without it runs under the
// loader lock, and frees none. (Libraries that others hold as well stay either way, so those that
// Finalize frees are the plug-in's.)
TEST_F(AboutTest, OnlyFinalizeFreesTheLibrariesLoadedOnFirstUse) {
    testsupport::TempDir folder;
    const std::wstring path = CopyOfThePlugin(folder, true);
    auto showBox = [&](bool aFinalize) {
        kvhost::TPluginLibrary library(path);
        auto plugin = Start(library, root_.Path(), 1033);
        EXPECT_EQ(About(library, plugin.Get()).Boxes, 1);
        std::set<std::wstring> loaded = LoadedSystemLibraries();
        if (aFinalize) Finalize(plugin.Get());
        return loaded;
    };
    const auto before = LoadedSystemLibraries();
    const auto during = showBox(true);
    const auto afterFinalize = LoadedSystemLibraries();
    std::set<std::wstring> freed;
    for (const std::wstring& name : during)
        if (!before.count(name) && !afterFinalize.count(name)) freed.insert(name);
    ASSERT_FALSE(freed.empty()) << "Finalize freed no library";
    showBox(false);
    const auto afterUnload = LoadedSystemLibraries();
    for (const std::wstring& name : freed) EXPECT_EQ(afterUnload.count(name), 1u) << rtl::WideToUtf8(name);
}

}  // namespace
