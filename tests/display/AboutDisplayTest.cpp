// The About box of the built plug-in on the display, driven as a user drives it: each way of closing it
// stores its placement under the host's root, the next opening takes it back, and the logo is drawn with
// its alpha over the button face.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/AboutWatcher.h"
#include "host/HostObjects.h"
#include "host/MessageBoxWatcher.h"
#include "host/PluginLibrary.h"
#include "images/VsImages.h"
#include "images/png/uVsPngImage.h"
#include "platform/gr32/Bitmap32.h"
#include "platform/rtl/Handles.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/LoopSteps.h"
#include "tests/support/TestPaths.h"

namespace display {
namespace {

class AboutBox : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        library = std::make_unique<kvhost::TPluginLibrary>(testsupport::PluginPath());
        kalVex = rtl::IntfPtr<IKalVex>(new kvhost::TKalVex(std::make_shared<kvhost::THostScript>(), false));
        plugin = library->Initialize(root.Path(), 1033, kalVex.Get());
    }
    void TearDown() override {
        TKvpResult r;
        if (plugin) plugin->Finalize(&r);
        plugin = nullptr;
        library.reset();
        DisplayTest::TearDown();
    }
    // Shows the box; aWhile runs from inside its modal loop once it is up (with the box), and must end it.
    TKvpResult Show(const std::function<void(TStepper&, const HWND&)>& aWhile) {
        kvhost::TAboutWatcher watcher(library->Handle(), host, std::nullopt);
        HWND box = nullptr;
        TStepper steps;
        steps.Add([&] { return (box = watcher.Box()) != nullptr && IsWindowVisible(box); }, "the box is up");
        aWhile(steps, box);
        steps.Add([&] { return !watcher.Box(); }, "the box is gone");
        steps.Rescue = [&] {
            if (watcher.Box()) PostMessageW(watcher.Box(), WM_CLOSE, 0, 0);
        };
        steps.Start();
        TKvpResult result = vprFailed;
        EXPECT_EQ(plugin->About(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host)), &result), S_OK);
        EXPECT_FALSE(steps.Failed());
        EXPECT_EQ(watcher.Boxes(), 1);
        return result;
    }
    // The stored value, or none.
    std::optional<int> Stored(const wchar_t* aName) const {
        const std::wstring key = root.Path() + L"\\Window Sizes\\fKvTorvelAbout";
        DWORD value = 0, size = sizeof value;
        if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), aName, RRF_RT_REG_DWORD, nullptr, &value, &size))
            return std::nullopt;
        return static_cast<int>(value);
    }
    static int Ppi(HWND aWindow) {
        rtl::UniqueScreenDc dc(GetDC(aWindow));
        return GetDeviceCaps(dc.Get(), LOGPIXELSY);
    }

    testsupport::TestRegistryKey root;
    std::unique_ptr<kvhost::TPluginLibrary> library;
    rtl::IntfPtr<IKalVex> kalVex;
    rtl::IntfPtr<IKvPlugin> plugin;
};

struct TCloseCase {
    const char* Name;
    void (*Close)(HWND aBox);
};

void PressOk(HWND aBox) {
    // The OK button is the box's one push button window; a real click on its middle.
    HWND ok = nullptr;
    EnumChildWindows(aBox, [](HWND w, LPARAM p) WINAPI -> BOOL {
        wchar_t text[8] = {};
        GetWindowTextW(w, text, 8);
        if (std::wstring(text) == L"OK") *reinterpret_cast<HWND*>(p) = w;
        return TRUE;
    }, reinterpret_cast<LPARAM>(&ok));
    RECT r;
    GetWindowRect(ok, &r);
    SendMouse(MOUSEEVENTF_MOVE, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
}

class AboutPlacementTest : public AboutBox, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(AboutPlacementTest, EveryWayOfClosingStoresThePlacementUnderTheHostsRoot) {
    RECT atClose{};
    int ppi = 96;
    const TKvpResult result = Show([&](TStepper& steps, const HWND& box) {
        // The box's buttons take no focus of their own: the keys go to the box, which hands Enter and
        // Escape to its default and cancel button.
        steps.Add([&] {
            HWND focus = GetFocus();
            return GetActiveWindow() == box && focus && (focus == box || IsChild(box, focus));
        }, "active");
        steps.Add([&] {
            GetWindowRect(box, &atClose);
            ppi = Ppi(box);
            GetParam().Close(box);
            return true;
        }, "close");
    });
    EXPECT_EQ(result, vprOK);
    EXPECT_EQ(Stored(L"Left"), MulDiv(atClose.left, 96, ppi));
    EXPECT_EQ(Stored(L"Top"), MulDiv(atClose.top, 96, ppi));
    EXPECT_EQ(Stored(L"Width"), MulDiv(atClose.right - atClose.left, 96, ppi));
    EXPECT_EQ(Stored(L"Height"), MulDiv(atClose.bottom - atClose.top, 96, ppi));
    EXPECT_EQ(Stored(L"WindowState"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Closes, AboutPlacementTest,
    ::testing::Values(TCloseCase{"Escape", [](HWND) { PressKey(VK_ESCAPE); }},
                      TCloseCase{"Enter", [](HWND) { PressKey(VK_RETURN); }},
                      TCloseCase{"OkButton", &PressOk},
                      TCloseCase{"CloseBox", [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AboutBox, PlacementStoredEarlierIsTakenBackOnTheNextOpening) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ASSERT_NO_FATAL_FAILURE(StorePlacement(root.Path(), L"fKvTorvelAbout", 40, 50, 437, 195, 0,
                                           {(work.left + work.right) / 2, (work.top + work.bottom) / 2}));
    RECT shown{};
    int ppi = 96;
    Show([&](TStepper& steps, const HWND& box) {
        steps.Add([&] {
            GetWindowRect(box, &shown);
            ppi = Ppi(box);
            PostMessageW(box, WM_CLOSE, 0, 0);
            return true;
        }, "read and close");
    });
    EXPECT_EQ(shown.left, MulDiv(40, ppi, 96));
    EXPECT_EQ(shown.top, MulDiv(50, ppi, 96));
}

TEST_F(AboutBox, TheLogoIsDrawnWithItsAlphaOverTheButtonFace) {
    InitializeImagesLibrary();
    struct TImagesEnd {
        ~TImagesEnd() { FinalizeImagesLibrary(); }
    } imagesEnd;
    TVsPngImage png;
    png.LoadFromFile(testsupport::SourceDir() + L"\\data\\TorvelLogo.png");
    gr32::TBitmap32 logo;
    ASSERT_TRUE(png.GetBitmap32(logo));
    std::vector<uint32_t> client;
    SIZE size{};
    Show([&](TStepper& steps, const HWND& box) {
        steps.Add([&] { return GetUpdateRect(box, nullptr, FALSE) == FALSE; }, "painted");
        steps.Add([&] {
            RECT r;
            GetClientRect(box, &r);
            size = {r.right, r.bottom};
            rtl::UniqueScreenDc dc(GetDC(box));
            rtl::UniqueDc memory(CreateCompatibleDC(dc.Get()));
            BITMAPINFO info{};
            info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            void* bits = nullptr;
            rtl::UniqueBitmap section(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
            {
                rtl::ScopedSelect select(memory.Get(), section.Get());
                BitBlt(memory.Get(), 0, 0, size.cx, size.cy, dc.Get(), 0, 0, SRCCOPY);
            }
            const auto* p = static_cast<const uint32_t*>(bits);
            client.assign(p, p + size.cx * size.cy);
            PostMessageW(box, WM_CLOSE, 0, 0);
            return true;
        }, "read the pixels");
    });
    ASSERT_EQ(size.cx, 431);
    // Centred in the image control at 10, 12 of 96 by 57.
    const int left = 10 + (96 - logo.Width()) / 2, top = 12;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int faceRgb[3] = {GetRValue(face), GetGValue(face), GetBValue(face)};
    int wrong = 0;
    for (int y = 0; y < logo.Height(); ++y)
        for (int x = 0; x < logo.Width(); ++x) {
            const uint32_t src = *logo.GetPixelPtr(x, y);
            const uint32_t got = client[static_cast<size_t>(top + y) * size.cx + left + x];
            const int alpha = src >> 24;
            for (int c = 0; c < 3; ++c) {
                const int s = (src >> (16 - 8 * c)) & 0xFF, g = (got >> (16 - 8 * c)) & 0xFF;
                const int want = (s * alpha + faceRgb[c] * (255 - alpha) + 127) / 255;
                if (std::abs(g - want) > 2 && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << g << ", not " << want;
            }
        }
    EXPECT_EQ(wrong, 0);
}

// The box and every window in it.
std::vector<HWND> BoxWindows(HWND aBox) {
    std::vector<HWND> windows{aBox};
    EnumChildWindows(
        aBox, [](HWND w, LPARAM list) WINAPI -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::wstring WindowNumber(HWND aWindow) { return std::to_wstring(reinterpret_cast<uintptr_t>(aWindow)); }

// A window of this thread by which the flood paces its posting: it keeps the WParam of the last WM_APP
// it handled as its user data, which another process can read.
class TPaceWindow {
public:
    TPaceWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TorvelTestPace";
        RegisterClassW(&wc);
        window_ = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }
    ~TPaceWindow() { DestroyWindow(window_); }
    HWND Handle() const { return window_; }

private:
    static LRESULT CALLBACK Proc(HWND aWindow, UINT aMsg, WPARAM aW, LPARAM aL) {
        if (aMsg != WM_APP) return DefWindowProcW(aWindow, aMsg, aW, aL);
        SetWindowLongPtrW(aWindow, GWLP_USERDATA, static_cast<LONG_PTR>(aW));
        return 0;
    }
    HWND window_ = nullptr;
};

// Another process hands the box and each of its windows every message of the private ranges and the
// system's address-carrying ones, with junk: the box goes on as if nothing came, then closes with Escape
// and stores its placement. (On the display, whose tests run one at a time, the flood has the system's
// message passing to itself.)
TEST_F(AboutBox, MessagesFromAnotherProcessChangeNothing) {
    // A window of the host whose user data looks like an object's address.
    const HWND stranger = CreateWindowW(L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, host, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(stranger, GWLP_USERDATA, 0x10);
    TPaceWindow pace;
    kvhost::TMessageBoxWatcher messageBoxes;
    kvhost::TAboutWatcher watcher(library->Handle(), host, std::nullopt);
    std::unique_ptr<testsupport::TChildProcess> flood;
    std::optional<DWORD> floodCode;
    std::vector<HWND> windows, gone;
    const DWORD start = GetTickCount();
    testsupport::TDuringTheLoop during(testsupport::TDuringTheLoop::Repeat, [&] {
        if (!flood) {
            if (!watcher.Box()) return false;
            windows = BoxWindows(watcher.Box());
            flood = std::make_unique<testsupport::TChildProcess>(
                L"foreign_flood.exe",
                WindowNumber(watcher.Box()) + L" " + WindowNumber(pace.Handle()) + L" " + WindowNumber(stranger));
            return false;
        }
        floodCode = flood->ExitCode();
        if (!floodCode && GetTickCount() - start < 60000) return false;
        for (HWND w : windows)
            if (!IsWindow(w)) gone.push_back(w);
        watcher.PressEscape();
        return true;
    });
    TKvpResult result = vprFailed;
    {
        testsupport::TWatchdog watchdog(90000, "About under a flood of messages");
        EXPECT_EQ(plugin->About(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host)), &result), S_OK);
    }
    EXPECT_EQ(floodCode, std::optional<DWORD>(0)) << "the flood's exit code";
    EXPECT_GT(windows.size(), 3u);
    EXPECT_TRUE(gone.empty()) << gone.size() << " of the box's " << windows.size() << " windows were destroyed";
    EXPECT_EQ(result, vprOK);
    EXPECT_EQ(watcher.Boxes(), 1);
    EXPECT_TRUE(watcher.ClosedByEscape());
    for (const wchar_t* name : {L"Left", L"Top", L"Width", L"Height", L"WindowState"}) EXPECT_TRUE(Stored(name)) << name;
    EXPECT_TRUE(messageBoxes.Take().empty()) << "an error came up to the user";
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_TRUE(testsupport::HeapsValid());
}

}  // namespace
}  // namespace display
