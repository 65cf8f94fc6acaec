/*
 * Turns the arguments into a checked TCommandLine and runs one of four commands on a plug-in,
 * collecting the report as text. Each command opens a TSession, which loads and initialises the
 * plug-in and finalises it when the command ends, even by an exception. The commands talk to the
 * plug-in through its COM interfaces, where a call gives an HRESULT for the call itself and in
 * some cases a TKvpResult for the outcome. The report grows in a wide string that RunCommand
 * converts to UTF-8 once the command has returned.
 */
#include "host/HostCommands.h"

#include <cwchar>

#include "host/AboutWatcher.h"
#include "host/HostObjects.h"
#include "host/MessageBoxWatcher.h"
#include "host/PlanFile.h"
#include "host/PluginLibrary.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/WideString.h"

namespace kvhost {
namespace {

// Accepts anything that fits 32 bits, signed or unsigned, and gives its bit pattern: 4294967295
// comes back as -1. With aAllowHex the base is taken from the prefix, so 0x1F4 is 500, but a
// leading zero means octal and 010 is 8.
int32_t ParseNumber(const std::wstring& aOption, const std::wstring& aText, bool aAllowHex) {
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    long long v = std::wcstoll(aText.c_str(), &end, aAllowHex ? 0 : 10);
    // An empty text leaves end at its terminator and would pass as 0, hence its own test. Trailing
    // characters, as in 12ms, leave end before the terminator.
    if (aText.empty() || *end != 0 || errno == ERANGE || v < INT32_MIN || v > UINT32_MAX)
        throw EUsageError(aOption + L" needs a number, not \"" + aText + L"\"");
    return static_cast<int32_t>(v);
}

void Check(HRESULT aStatus, const wchar_t* aCall) { rtl::OleCheck(aStatus, aCall); }

// The position is the bit number in TKvpFeatures, so the order must not change.
const wchar_t* const kFeatureNames[] = {
    L"feImport", L"feExport", L"feSaveResultToFile", L"feBatchSaveResultToFile", L"feBatchSaveResultToFolder",
    L"fePlot", L"feBatchPlot", L"feSavePlotToFile", L"feBatchSavePlotToFile", L"feBatchSavePlotToFolder",
    L"feConfigure", L"feAbout"};

// For example 0x0801 has bits 0 and 11 set and gives "0x0801 (feImport, feAbout)". Bits beyond the
// table show only in the hex number.
std::wstring FeatureText(TKvpFeatures aFeatures) {
    std::wstring names;
    for (unsigned i = 0; i < std::size(kFeatureNames); ++i)
        if (aFeatures & (1u << i)) names += (names.empty() ? L"" : L", ") + std::wstring(kFeatureNames[i]);
    return rtl::Format(L"0x%.4x (%s)", {aFeatures, names});
}

// Four 16-bit parts, the major one highest: 0x0001000200030004 gives 1.2.3.4.
std::wstring VersionText(uint64_t aVersion) {
    return rtl::Format(L"%d.%d.%d.%d", {(aVersion >> 48) & 0xFFFF, (aVersion >> 32) & 0xFFFF,
                                        (aVersion >> 16) & 0xFFFF, aVersion & 0xFFFF});
}

// A loaded and initialised plug-in, finalised and released when done.
class TSession {
public:
    // If Initialize throws, the destructor's body does not run, so Finalize is not called on a
    // plug-in that never started; the members already built are still released.
    TSession(const TCommandLine& aLine, bool aUseOrders = false)
        : script_(std::make_shared<THostScript>()), library_(aLine.Plugin) {
        script_->SetRecording(false);
        kalVex_ = rtl::IntfPtr<IKalVex>(new TKalVex(script_, aUseOrders));
        int32_t language = aLine.LanguageId ? *aLine.LanguageId : static_cast<int32_t>(GetUserDefaultUILanguage());
        plugin_ = library_.Initialize(kHostRegRoot, language, kalVex_.Get());
    }
    // Finalize has to come while plugin_ still holds the plug-in, so it is called here, before the
    // members go. Its status and result are dropped, since a destructor has nobody to report them
    // to.
    ~TSession() {
        TKvpResult ignored;
        if (plugin_) plugin_->Finalize(&ignored);
    }
    IKvPlugin* Plugin() const { return plugin_.Get(); }
    HMODULE Module() const { return library_.Handle(); }
    const THostScriptPtr& Script() const { return script_; }

private:
    // The order matters: members are destroyed from the last to the first, so the plug-in and the
    // host object are let go before library_, whose module holds the plug-in's code.
    THostScriptPtr script_;
    TPluginLibrary library_;
    rtl::IntfPtr<IKalVex> kalVex_;
    rtl::IntfPtr<IKvPlugin> plugin_;
};

// The label and its colon are padded to 15 characters so that the values line up; a label of more
// than 14 characters would push its value out of the column.
void Line(std::wstring& aOut, const wchar_t* aLabel, const std::wstring& aValue) {
    aOut += rtl::Format(L"%-15s%s\r\n", {std::wstring(aLabel) + L":", aValue});
}

// The basic properties are all fetched before the first line is written. The exit code is 0
// whenever the calls succeed.
int RunInfo(const TCommandLine& aLine, std::wstring& aOut) {
    TSession session(aLine);
    IKvPlugin* p = session.Plugin();
    rtl::WideString name, title, root;
    int32_t api = 0, language = 0;
    uint64_t version = 0;
    TKvpFeatures features = 0;
    float scale = 0;
    Check(p->GetName(name.Put()), L"GetName");
    Check(p->GetTitle(title.Put()), L"GetTitle");
    Check(p->GetVersion(&version), L"GetVersion");
    Check(p->GetApiVersion(&api), L"GetApiVersion");
    Check(p->GetFeatures(&features), L"GetFeatures");
    Check(p->GetLanguageId(&language), L"GetLanguageId");
    Check(p->GetRegRoot(root.Put()), L"GetRegRoot");
    Check(p->GetScale(&scale), L"GetScale");
    Line(aOut, L"Plug-in", aLine.Plugin);
    Line(aOut, L"Name", name.Str());
    Line(aOut, L"Title", title.Str());
    Line(aOut, L"Version", VersionText(version));
    Line(aOut, L"API version", std::to_wstring(api));
    Line(aOut, L"Features", FeatureText(features));
    Line(aOut, L"Language", std::to_wstring(language));
    Line(aOut, L"Registry root", root.Str());
    Line(aOut, L"Scale", rtl::Format(L"%g", {scale}));

    rtl::IntfPtr<IKvPlotterInfo> info;
    Check(p->GetPlotterInfo(info.Put()), L"GetPlotterInfo");
    // A plug-in may succeed here and still hand back no plotter, which is a normal answer and not
    // an error.
    if (!info) {
        Line(aOut, L"Plotter", L"(none)");
        return 0;
    }
    aOut += L"Plotter:\r\n";
// KV_PLOTTER_FIELDS applies this to its list of names and types. For a field it calls the getter
// of that name, so a field added to the list is printed without a change here.
#define KV_PLOTTER_PRINT(Name, Type)                                                     \
    {                                                                                    \
        Type value{};                                                                    \
        Check(info->Get##Name(&value), L"Get" #Name);                                    \
        aOut += rtl::Format(L"  %-22s%d\r\n", {std::wstring(L## #Name), int(value)});    \
    }
    KV_PLOTTER_FIELDS(KV_PLOTTER_PRINT)
#undef KV_PLOTTER_PRINT
    return 0;
}

int RunExtensions(const TCommandLine& aLine, std::wstring& aOut) {
    TSession session(aLine);
    const wchar_t* const typeNames[] = {L"etImport", L"etExport", L"etExportResults"};
    // The raw pointer gives access to the collected list, which the interface does not offer; held
    // owns the object and keeps it alive until the list has been printed.
    auto* callback = new TEnumExtensionsCallback(session.Script());
    rtl::IntfPtr<IKvEnumExtensionsCallback> held(callback);
    for (TKvpExtensionType type : {etImport, etExport, etExportResults}) {
        // Starts as failed, so a plug-in that returns S_OK without setting the result is not taken
        // for a success.
        TKvpResult result = vprFailed;
        Check(session.Plugin()->EnumExtensions(type, held.Get(), &result), L"EnumExtensions");
        // vprNotImplemented just means no extensions of this type. Another result is noted in the
        // report, and the remaining types are still asked for.
        if (result != vprOK && result != vprNotImplemented)
            aOut += rtl::Format(L"%s: EnumExtensions answered %d\r\n", {std::wstring(typeNames[type]), int(result)});
    }
    // The plug-in chooses the type it passes to AddExtension, so the remainder keeps a value of 3
    // or more inside the three names: 4 is listed as etExport.
    for (const auto& e : callback->extensions)
        aOut += rtl::Format(L"%s\t%s\t%s\r\n", {std::wstring(typeNames[e.Type % 3]), e.Extension, e.Title});
    return 0;
}

// The value is the index, so the names must stay in numeric order; a value past the end gets the
// fallback text.
const wchar_t* ResultName(TKvpResult aResult) {
    const wchar_t* const names[] = {L"vprFailed", L"vprOK", L"vprNotImplemented", L"vprException", L"vprNothing",
                                    L"vprNotInitialized", L"vprMoreData", L"vprCancel", L"vprMaybe", L"vprNo"};
    return aResult < std::size(names) ? names[aResult] : L"(unknown result)";
}

// Exports the plan as the host's batch save does and tells what became of each sheet.
int RunExport(const TCommandLine& aLine, std::wstring& aOut) {
    // A plan that cannot be read is refused before the plug-in is loaded.
    const TPlan plan = ReadPlanFile(aLine.Plan);
    TSession session(aLine, plan.UseOrders);
    auto* solution = new TSolution(session.Script(), plan);
    rtl::IntfPtr<ISolution> held(solution);
    rtl::WideString path(aLine.Out);
    TKvpResult result = vprFailed;
    std::vector<TSeenBox> boxes;
    {
        // Message boxes are tagged with the sheet the plug-in asked for last, which is how a box
        // is later matched to the sheet it is about.
        TMessageBoxWatcher watcher([solution] { return solution->CurrentSheet(); });
        Check(session.Plugin()->BatchSavePlot(aLine.Window, stFile, path.Get(), held.Get(), &result),
              L"BatchSavePlot");
        // Taken before the watcher goes out of scope, because the report below is built after it
        // is gone.
        boxes = watcher.Take();
    }
    for (size_t i = 0; i < solution->SheetCount(); ++i) {
        // A box outweighs the plotted flag: a sheet marked as plotted is still reported as failed
        // if a box carries its tag. With several boxes for one sheet the last one's text is shown.
        // Sheet index 0 is printed as Sheet 1.
        std::wstring what = solution->Sheet(i).Plotted() ? L"written" : L"skipped";
        for (const TSeenBox& box : boxes)
            if (box.Tag == static_cast<int>(i)) what = L"failed: " + box.Text;
        aOut += rtl::Format(L"Sheet %d: %s\r\n", {i + 1, what});
    }
    // Boxes whose tag matches no sheet would be lost in the loop above, so they are listed here
    // with their titles.
    for (const TSeenBox& box : boxes)
        if (box.Tag < 0 || static_cast<size_t>(box.Tag) >= solution->SheetCount())
            aOut += rtl::Format(L"Message: %s: %s\r\n", {box.Title, box.Text});
    aOut += rtl::Format(L"Result: %s\r\n", {ResultName(result)});
    if (result != vprOK) return 1;
    aOut += L"Written to: " + aLine.Out + L"\r\n";
    return 0;
}

// A top-level window of the host's own, which owns the plug-in's dialogs as the host's main window does.
class THostWindow {
public:
    THostWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = GetSysColorBrush(COLOR_APPWORKSPACE);
        wc.lpszClassName = L"KvHostWindow";
        // The result is not needed: when the class is left from an earlier THostWindow in this
        // process, registration fails but the window is still created from the existing class.
        RegisterClassW(&wc);
        window_ = CreateWindowW(wc.lpszClassName, L"KalVex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 800, 600,
                                nullptr, nullptr, wc.hInstance, nullptr);
        if (!window_) rtl::RaiseLastOSError(L"CreateWindow");
    }
    // Windows lets only the thread that created a window destroy it, so the object must end on the
    // thread that made it.
    ~THostWindow() { DestroyWindow(window_); }
    THostWindow(const THostWindow&) = delete;
    THostWindow& operator=(const THostWindow&) = delete;
    HWND Handle() const noexcept { return window_; }

private:
    HWND window_ = nullptr;
};

// What the plug-in stored of the box's placement under the host's root.
std::wstring StoredPlacement(const std::wstring& aForm) {
    const std::wstring key = std::wstring(kHostRegRoot) + L"\\Window Sizes\\" + aForm;
    std::wstring text;
    for (const wchar_t* name : {L"Left", L"Top", L"Width", L"Height", L"WindowState"}) {
        DWORD value = 0, size = sizeof value;
        if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
            return L"(none)";
        text += rtl::Format(L"%s%s %d", {std::wstring(text.empty() ? L"" : L", "), std::wstring(name),
                                         static_cast<int32_t>(value)});
    }
    return text;
}

// Shows the About box over a window of the host's own and tells what it showed.
int RunAbout(const TCommandLine& aLine, std::wstring& aOut) {
    // The declaration order means that the watcher goes first, then the owner window, and the
    // session last.
    TSession session(aLine);
    THostWindow owner;
    TKvpResult result = vprFailed;
    std::optional<TAboutReading> reading;
    int boxes = 0;
    const wchar_t* closedBy = L"its user";
    {
        TAboutWatcher watcher(session.Module(), owner.Handle(), aLine.CloseAfterMs, aLine.ShotFile);
        // The interface takes the window as 32 bits, which is enough because window handles have
        // no more significant bits than that.
        Check(session.Plugin()->About(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner.Handle())), &result),
              L"About");
        // Copied out, since the reading belongs to the watcher and the report is written after it
        // is gone.
        reading = watcher.Reading();
        boxes = watcher.Boxes();
        if (watcher.PressedEscape()) closedBy = watcher.ClosedByEscape() ? L"Escape" : L"the close command";
        if (!watcher.ShotError().empty()) aOut += L"Picture: " + watcher.ShotError() + L"\r\n";
    }
    if (reading) {
        Line(aOut, L"Title", reading->Title);
        Line(aOut, L"Version line", reading->VersionLine.value_or(L"(none)"));
        for (const TBoxText& t : reading->Texts)
            Line(aOut, L"Text", rtl::Format(L"%d,%d %s", {t.At.x, t.At.y, t.Text}));
        const RECT& w = reading->Window;
        Line(aOut, L"Window", rtl::Format(L"%d, %d, %d x %d", {w.left, w.top, w.right - w.left, w.bottom - w.top}));
        Line(aOut, L"Client", rtl::Format(L"%d x %d", {reading->Client.cx, reading->Client.cy}));
        Line(aOut, L"Closed by", closedBy);
    } else {
        Line(aOut, L"Box", L"(none)");
    }
    if (boxes > 1) Line(aOut, L"Boxes", std::to_wstring(boxes));
    Line(aOut, L"Result", ResultName(result));
    Line(aOut, L"Stored", StoredPlacement(L"fKvTorvelAbout"));
    // Success needs exactly one box: a plug-in that answers vprOK without showing any, or after
    // showing two, gives exit code 1.
    return result == vprOK && boxes == 1 ? 0 : 1;
}

}  // namespace

// Options may stand before, between or after the positional arguments, and a repeated option
// overrides the earlier one.
TCommandLine ParseCommandLine(const std::vector<std::wstring>& aArgs) {
    TCommandLine line;
    std::vector<std::wstring> positional;
    for (size_t i = 0; i < aArgs.size(); ++i) {
        const std::wstring& a = aArgs[i];
        if (a == L"--lang" || a == L"--window" || a == L"--close-after") {
            if (i + 1 >= aArgs.size()) throw EUsageError(a + L" needs a value");
            // The ++i consumes the value, while a still refers to the option's name for the tests
            // below. Only --window takes hex, the usual way to write a handle.
            int32_t v = ParseNumber(a, aArgs[++i], a == L"--window");
            if (a == L"--lang") line.LanguageId = v;
            else if (a == L"--window") line.Window = static_cast<uint32_t>(v);
            else if (v < 0) throw EUsageError(L"--close-after needs a number of milliseconds");
            else line.CloseAfterMs = static_cast<uint32_t>(v);
        } else if (a == L"--screenshot") {
            if (i + 1 >= aArgs.size()) throw EUsageError(a + L" needs a file");
            line.ShotFile = aArgs[++i];
        } else if (a.starts_with(L"--")) {
            throw EUsageError(L"unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.empty()) throw EUsageError(L"no command");
    line.Command = positional[0];
    // The count includes the command itself: export, plug-in, plan and output make 4. Zero marks
    // an unknown command.
    size_t want = line.Command == L"export"                                                      ? 4
                  : (line.Command == L"info" || line.Command == L"extensions" || line.Command == L"about") ? 2
                                                                                                          : 0;
    if (want == 0) throw EUsageError(L"unknown command " + line.Command);
    if (positional.size() != want) throw EUsageError(L"wrong number of arguments for " + line.Command);
    // The picture is taken just before the watcher's Escape, so without --close-after there would
    // be no moment to take it.
    if (!line.ShotFile.empty() && (line.Command != L"about" || !line.CloseAfterMs))
        throw EUsageError(L"--screenshot goes with about and --close-after");
    line.Plugin = positional[1];
    if (want == 4) {
        line.Plan = positional[2];
        line.Out = positional[3];
    }
    return line;
}

// Text is added to aOut only after the command has returned; if it throws, aOut is unchanged and
// the partial report is lost.
int RunCommand(const TCommandLine& aLine, std::string& aOut) {
    std::wstring out;
    int code = 0;
    if (aLine.Command == L"info") code = RunInfo(aLine, out);
    else if (aLine.Command == L"extensions") code = RunExtensions(aLine, out);
    else if (aLine.Command == L"export") code = RunExport(aLine, out);
    else if (aLine.Command == L"about") code = RunAbout(aLine, out);
    else throw EUsageError(L"unknown command " + aLine.Command);
    aOut += rtl::WideToUtf8(out);
    return code;
}

}  // namespace kvhost
