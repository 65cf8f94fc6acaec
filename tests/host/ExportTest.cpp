// Batch save of cutting plans through the real plug-in, loaded and driven as the host does it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "host/HostObjects.h"
#include "host/MessageBoxWatcher.h"
#include "host/PlanFile.h"
#include "host/PluginLibrary.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/WideString.h"
#include "tests/host/LoadedPlugin.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/VtableCall.h"

namespace {

using kvhost::THostScript;
using kvhost::TPlan;

// The three bytes of the UTF-8 byte order mark. Document puts them before its lines, so whole-file
// comparisons check the mark too.
constexpr const char* kBom = "\xEF\xBB\xBF";
// Takes the sheet's place in the plan counted from 1. The tests join a reason to it with one space
// to get the full text of an error box.
const std::wstring kCaption24En = L"Sheet %d could not be exported:";
// Filled in through rtl::Format with the user's settings, since the decimal separator printed by
// %.6f depends on them. A literal text with a point would fail under a Polish locale.
const std::wstring kRotation = L"Torvel export supports rectangles only. Unsupported rotation angle: %.6f degrees.";
const std::wstring kCurved =
    L"Torvel export supports rectangles only. Curved cuts (true-shape nesting) are not supported.";
const std::wstring kSlanted = L"Torvel export supports only horizontal/vertical cuts.";

// A file that cannot be read gives "(missing)", so tests can tell no file at all from an empty
// one.
std::string ReadBytes(const std::wstring& aPath) { return testsupport::ReadFileBytes(aPath).value_or("(missing)"); }

// The file the table gets for these lines.
std::string Document(std::initializer_list<const char*> aLines) {
    // The last line gets its CRLF as well, so a document that ends without one does not match.
    std::string out = kBom;
    for (const char* line : aLines) out += std::string(line) + "\r\n";
    return out;
}

// The lines of aBytes between the first line holding aFrom and the next one holding aTo.
std::vector<std::string> Block(const std::string& aBytes, const std::string& aFrom, const std::string& aTo) {
    // Neither marker line is part of the result. If aFrom does not occur the result is empty, and
    // if aTo does not follow it the block runs to the end of the bytes.
    std::vector<std::string> lines;
    bool in = false;
    size_t at = 0;
    while (at < aBytes.size()) {
        size_t end = aBytes.find("\r\n", at);
        // Without a further CRLF, end is npos and the count is far too large; substr cuts it to
        // what remains, and the next statement then ends the loop.
        std::string line = aBytes.substr(at, end - at);
        at = end == std::string::npos ? aBytes.size() : end + 2;
        if (!in && line.find(aFrom) != std::string::npos) in = true;
        else if (in && line.find(aTo) != std::string::npos) break;
        else if (in) lines.push_back(line);
    }
    return lines;
}

// The arguments are pasted into the JSON as they are, so each must itself be valid JSON: an object
// for the material and the transform, an array for panes and cuts. Lengths are in hundredths:
// 321000 by 225000 comes out as 3210 by 2250.
std::string Sheet(const std::string& aMaterial, const std::string& aPanes, const std::string& aCuts = "[]",
                  const std::string& aTransform = "{}") {
    return R"({"width": 321000, "height": 225000, "material": )" + aMaterial + R"(, "transform": )" + aTransform +
           R"(, "panes": )" + aPanes + R"(, "cuts": )" + aCuts + "}";
}
// It names no device, and sheets of this material are exported. The skipping test adds a device to
// see which names are accepted.
const std::string kFloat = R"({"name": "Float 4", "kind": "mk2D", "thickness": 400})";
const std::string kOnePane = R"([{"width": 1000, "height": 500, "name": "P", "x": 100, "y": 200}])";

// An empty aSheets gives "sheets": [], the plan without sheets that several tests export.
TPlan Plan(const std::vector<std::string>& aSheets, bool aUseOrders = false) {
    std::string json = std::string(R"({"useOrders": )") + (aUseOrders ? "true" : "false") + R"(, "sheets": [)";
    for (size_t i = 0; i < aSheets.size(); ++i) json += (i ? "," : "") + aSheets[i];
    return kvhost::ParsePlan(json + "]}", L"test plan");
}

// The starting values are not those of success, so a save that leaves Status or Result unwritten
// cannot pass for one that worked.
struct TExport {
    HRESULT Status = E_FAIL;
    TKvpResult Result = vprNothing;
    // Holds "(missing)" when the save left no file at the path.
    std::string Bytes;
    std::vector<kvhost::TSeenBox> Boxes;
    // One flag per sheet of the plan, in plan order, with skipped and failed sheets included as
    // false.
    std::vector<bool> Plotted;
};

// Export starts and finalizes the plug-in around one save, so a test can call it many times on the
// one loaded library without state of its own to reset.
class ExportTest : public LoadedPluginTest {
protected:

    // Exports aPlan to aPath (default: a fresh file in the test's folder) and reads back what came of it.
    TExport Export(const TPlan& aPlan, std::wstring aPath = {}, std::shared_ptr<THostScript> aScript = {}) {
        // The default name is the same throughout a test, so a second export there overwrites the
        // first. Results stay comparable because Bytes is read into memory before Export returns.
        if (aPath.empty()) aPath = dir_.File(L"plan.xml");
        if (!aScript) aScript = std::make_shared<THostScript>();
        // Host and solution share one script, so a test can record calls, or make one fail,
        // whichever of the two objects receives them.
        rtl::IntfPtr<IKalVex> host(new kvhost::TKalVex(aScript, aPlan.UseOrders));
        auto plugin = library_->Initialize(L"Software\\KalVex\\Plugins", 1033, host.Get());
        // The raw pointer gives access to the host-side members, such as SheetCount and Sheet,
        // while held keeps the object alive. Both are needed until the flags are read at the end.
        auto* solution = new kvhost::TSolution(aScript, aPlan);
        rtl::IntfPtr<ISolution> held(solution);
        TExport run;
        {
            // The callback tags a box with the sheet that is current when it appears, counted from
            // 0. The watcher lives only around the save, so the boxes taken belong to it and not
            // to starting or finalizing the plug-in.
            kvhost::TMessageBoxWatcher watcher([solution] { return solution->CurrentSheet(); });
            rtl::WideString path(aPath);
            run.Status = plugin->BatchSavePlot(0, stFile, path.Get(), held.Get(), &run.Result);
            run.Boxes = watcher.Take();
        }
        TKvpResult ignored;
        plugin->Finalize(&ignored);
        run.Bytes = ReadBytes(aPath);
        for (size_t i = 0; i < solution->SheetCount(); ++i) run.Plotted.push_back(solution->Sheet(i).Plotted());
        return run;
    }

    // googletest builds a new fixture for every test, so files left by one test are not seen by
    // another.
    testsupport::TempDir dir_;
};

// A plan without sheets is still a success and still writes a file: the declaration, the root
// element and an empty number.
TEST_F(ExportTest, AnEmptySolutionGivesTheFourLines) {
    TExport run = Export(Plan({}));
    EXPECT_EQ(run.Status, S_OK);
    EXPECT_EQ(run.Result, vprOK);
    EXPECT_EQ(run.Bytes, Document({R"(<?xml version="1.0" encoding="utf-8"?>)", "<Optymalizacja>", "  <Numer></Numer>",
                                   "</Optymalizacja>"}));
    EXPECT_TRUE(run.Boxes.empty());
}

TEST_F(ExportTest, AWholeSheetIsWrittenLineByLine) {
    // The values are picked for their edge cases. Margin 1255 rounds to 12,6 and margin 4 to 0.
    // The name holds a quote and an apostrophe, which stay unescaped, unlike & and the angle
    // brackets. The order O1 must not show, as the plan does not ask for orders. The second cut
    // has no length and is written all the same.
    TPlan plan = kvhost::ParsePlan(R"({"sheets": [{
        "width": 321000, "height": 225000,
        "margins": {"left": 1000, "bottom": 1050, "right": 1255, "top": 4},
        "material": {"name": "A&B <1>", "kind": "mk2D", "thickness": 400},
        "panes": [{"width": 1000, "height": 500, "name": "P\"1'", "order": "O1", "x": 100, "y": 200, "angle": 900}],
        "wastes": [{"x": 5000, "y": 0, "width": 2000, "height": 1000, "name": "W<1>"}],
        "cuts": [{"x1": 0, "y1": 150, "x2": 321000, "y2": 150}, {"x1": 7, "y1": 7, "x2": 7, "y2": 7}]}]})",
                                   L"test plan");
    TExport run = Export(plan);
    EXPECT_EQ(run.Result, vprOK);
    // The pane is 1000 by 500 with an angle of 900 tenths, a quarter turn, so its sides are
    // swapped: X is 5 and Y is 10. The waste is not turned and keeps 2000 by 1000 as 20 by 10.
    EXPECT_EQ(run.Bytes, Document({
        R"(<?xml version="1.0" encoding="utf-8"?>)",
        "<Optymalizacja>",
        "  <Numer></Numer>",
        "  <Tafla>",
        "    <Numer>1</Numer>",
        "    <Szklo>",
        "      <Nazwa>A&amp;B &lt;1&gt;</Nazwa>",
        "      <G>4</G>",
        "      <X>3210</X>",
        "      <Y>2250</Y>",
        "      <M_XL>10</M_XL>",
        "      <M_YD>10,5</M_YD>",
        "      <M_XP>12,6</M_XP>",
        "      <M_YG>0</M_YG>",
        "      <Stojak></Stojak>",
        "    </Szklo>",
        "    <Operacje>C</Operacje>",
        "    <Szyby>",
        "      <Szyba>",
        "        <Oznaczenie>P\"1'</Oznaczenie>",
        "        <Zlecenie>P\"1'</Zlecenie>",
        "        <Pozycja></Pozycja>",
        "        <Element></Element>",
        "        <X0>1</X0>",
        "        <Y0>2</Y0>",
        "        <X>5</X>",
        "        <Y>10</Y>",
        "      </Szyba>",
        "    </Szyby>",
        "    <Odpady>",
        "      <Odpad>",
        "        <Oznaczenie>W&lt;1&gt;</Oznaczenie>",
        "        <X0>50</X0>",
        "        <Y0>0</Y0>",
        "        <X>20</X>",
        "        <Y>10</Y>",
        "      </Odpad>",
        "    </Odpady>",
        "    <Ciecia>",
        "      <Linia><X1>0</X1><Y1>1,5</Y1><X2>3210</X2><Y2>1,5</Y2></Linia>",
        "      <Linia><X1>0,1</X1><Y1>0,1</Y1><X2>0,1</X2><Y2>0,1</Y2></Linia>",
        "    </Ciecia>",
        "  </Tafla>",
        "</Optymalizacja>",
    }));
    EXPECT_EQ(run.Plotted, std::vector<bool>{true});
}

TEST_F(ExportTest, LengthsAreHundredthsReadAsUnsigned) {
    // The sheet's X carries the value: 1200 -> 12, 1250 -> 12,5, 1255 -> 12,6 (half away from zero), ...
    const std::pair<int64_t, const char*> cases[] = {
        {1200, "12"}, {1250, "12,5"}, {1255, "12,6"}, {1245, "12,5"}, {1244, "12,4"}, {5, "0,1"}, {4, "0"},
        {0, "0"}, {-1, "42949673"}, {-100, "42949672"}, {2147483647, "21474836,5"}, {-2147483648LL, "21474836,5"}};
    for (auto [value, text] : cases) {
        TPlan plan = Plan({Sheet(kFloat, "[]")});
        // The width is set on the parsed plan, so the value reaches the plug-in without passing
        // through the JSON. The cast keeps the bit pattern of the negative cases.
        plan.Sheets[0].X = static_cast<int32_t>(value);
        TExport run = Export(plan);
        // Only the sheet's X line stands between the thickness and the sheet's Y, so the block
        // must be exactly that one line.
        EXPECT_EQ(Block(run.Bytes, "<G>", "<Y>"), std::vector<std::string>{std::string("      <X>") + text + "</X>"})
            << value;
    }
}

TEST_F(ExportTest, PanesAreTurnedAndTransformed) {
    // Angles are in tenths of a degree and kept as text because they are pasted into the pane's
    // JSON. An odd number of quarter turns swaps X and Y, while the lower left corner stays at 1
    // and 2. For the mirrored case the pane spans 200 to 700 in height, so its lower edge lands at
    // 225000 - 700 = 224300, written 2243, and its left edge at 100 + 1000 = 1100, written 11.
    struct TCase {
        const char* Angle;
        const char* Transform;
        std::vector<std::string> Box;
    } const cases[] = {
        {"0", "{}", {"        <X0>1</X0>", "        <Y0>2</Y0>", "        <X>10</X>", "        <Y>5</Y>"}},
        {"900", "{}", {"        <X0>1</X0>", "        <Y0>2</Y0>", "        <X>5</X>", "        <Y>10</Y>"}},
        {"1800", "{}", {"        <X0>1</X0>", "        <Y0>2</Y0>", "        <X>10</X>", "        <Y>5</Y>"}},
        {"2700", "{}", {"        <X0>1</X0>", "        <Y0>2</Y0>", "        <X>5</X>", "        <Y>10</Y>"}},
        {"3600", "{}", {"        <X0>1</X0>", "        <Y0>2</Y0>", "        <X>10</X>", "        <Y>5</Y>"}},
        {"4500", "{}", {"        <X0>1</X0>", "        <Y0>2</Y0>", "        <X>5</X>", "        <Y>10</Y>"}},
        // Mirrored across the sheet's height (2250) and moved: corner B becomes the lower one.
        {"0", R"({"mirrorY": true, "offsetX": 1000})",
         {"        <X0>11</X0>", "        <Y0>2243</Y0>", "        <X>10</X>", "        <Y>5</Y>"}},
    };
    for (const TCase& c : cases) {
        std::string pane = std::string(R"([{"width": 1000, "height": 500, "name": "P", "x": 100, "y": 200, "angle": )") +
                           c.Angle + "}]";
        TExport run = Export(Plan({Sheet(kFloat, pane, "[]", c.Transform)}));
        EXPECT_EQ(Block(run.Bytes, "<Element>", "</Szyba>"), c.Box) << c.Angle << " " << c.Transform;
        EXPECT_TRUE(run.Boxes.empty()) << c.Angle;
    }
}

TEST_F(ExportTest, MarksAndOrdersNameThePane) {
    // The first pane has both a mark and a name, the second only a name. The mark goes into
    // Oznaczenie, with the name as its fallback. Zlecenie takes the order if the plan uses orders,
    // and the name if not.
    const std::string panes =
        R"([{"width": 1, "height": 1, "mark": "M&1", "name": "N1", "order": "Z<1>", "x": 0, "y": 0},
            {"width": 1, "height": 1, "name": "N2", "order": "Z2", "x": 0, "y": 0}])";
    auto names = [](const std::string& aBytes) {
        std::vector<std::string> out;
        // Limiting the search to the panes keeps out the waste entries, which also have an
        // Oznaczenie. The cut at the first angle bracket drops the indentation.
        for (const std::string& l : Block(aBytes, "<Szyby>", "</Szyby>"))
            if (l.find("<Oznaczenie>") != std::string::npos || l.find("<Zlecenie>") != std::string::npos)
                out.push_back(l.substr(l.find('<')));
        return out;
    };
    EXPECT_EQ(names(Export(Plan({Sheet(kFloat, panes)}, false)).Bytes),
              (std::vector<std::string>{"<Oznaczenie>M&amp;1</Oznaczenie>", "<Zlecenie>N1</Zlecenie>",
                                        "<Oznaczenie>N2</Oznaczenie>", "<Zlecenie>N2</Zlecenie>"}));
    EXPECT_EQ(names(Export(Plan({Sheet(kFloat, panes)}, true)).Bytes),
              (std::vector<std::string>{"<Oznaczenie>M&amp;1</Oznaczenie>", "<Zlecenie>Z&lt;1&gt;</Zlecenie>",
                                        "<Oznaczenie>N2</Oznaczenie>", "<Zlecenie>Z2</Zlecenie>"}));
}

TEST_F(ExportTest, FailedSheetsAreLeftOutAndReportedSkippedOnesAreNot) {
    const std::string curved = R"([{"curved": true, "x1": 0, "y1": 0, "x2": 0, "y2": 10}])";
    const std::string slanted = R"([{"x1": 0, "y1": 0, "x2": 10, "y2": 10}])";
    const std::string turned = R"([{"width": 1000, "height": 500, "name": "P", "x": 0, "y": 0, "angle": 450}])";
    // Sheets 2, 7 and 8, counted from 1, fail on a curved cut, a slanted cut and a 45 degree pane.
    // Sheets 3 to 6 are skipped without a box for their kind or device; "torvel" shows that the
    // device name is compared with regard to case. Only the first and the last are written.
    TExport run = Export(Plan({
        Sheet(kFloat, kOnePane),
        Sheet(kFloat, kOnePane, curved),
        Sheet(R"({"name": "Bar", "kind": "mk1D", "thickness": 400})", kOnePane),
        Sheet(R"({"name": "F", "kind": "mk2D", "thickness": 400, "device": "Other table"})", kOnePane),
        Sheet(R"({"name": "F", "kind": "mk2D", "thickness": 400, "device": "torvel"})", kOnePane),
        Sheet(R"({"name": "F", "kind": 10, "thickness": 400})", kOnePane),
        Sheet(R"({"name": "F", "kind": "mk2D", "thickness": 400, "device": "Torvel"})", kOnePane, slanted),
        Sheet(kFloat, turned),
        Sheet(R"({"name": "F", "kind": "mk2D", "thickness": 400, "device": "Torvel"})", kOnePane),
    }));
    EXPECT_EQ(run.Result, vprOK);
    EXPECT_EQ(run.Plotted, (std::vector<bool>{true, false, false, false, false, false, false, false, true}));
    std::vector<std::string> numbers;
    // The block starts after the document's own empty number. The indentation of four spaces then
    // selects the sheet numbers, which count written sheets: the ninth sheet of the plan is number
    // 2 in the file.
    for (const std::string& l : Block(run.Bytes, "<Numer></Numer>", "</Optymalizacja>"))
        if (l.starts_with("    <Numer>")) numbers.push_back(l);
    EXPECT_EQ(numbers, (std::vector<std::string>{"    <Numer>1</Numer>", "    <Numer>2</Numer>"}));
    EXPECT_EQ(run.Bytes.find("Bar"), std::string::npos);

    // The pane's 450 tenths are reported as 45 degrees.
    const std::wstring rotation = rtl::Format(kRotation, {45.0}, rtl::UserFormatSettings());
    ASSERT_EQ(run.Boxes.size(), 3u);
    // The tag counts sheets from 0 and the caption from 1, so tag 6 goes with "Sheet 7". Both
    // count all sheets of the plan, not just the written ones.
    const std::pair<int, std::wstring> expected[] = {
        {1, rtl::Format(kCaption24En, {2}) + L" " + kCurved},
        {6, rtl::Format(kCaption24En, {7}) + L" " + kSlanted},
        {7, rtl::Format(kCaption24En, {8}) + L" " + rotation},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(run.Boxes[i].Tag, expected[i].first);
        EXPECT_EQ(run.Boxes[i].Text, expected[i].second);
        EXPECT_EQ(run.Boxes[i].Title, L"Torvel");
        EXPECT_EQ(run.Boxes[i].Style, static_cast<UINT>(MB_ICONERROR));
    }
    // The angle is checked in two pieces around the decimal separator, whose form depends on the
    // user's settings.
    EXPECT_NE(rotation.find(L"45"), std::wstring::npos);
    EXPECT_NE(rotation.find(L"000000 degrees."), std::wstring::npos);
}

TEST_F(ExportTest, ThePlanFileIsReplacedOnlyByAWholeDocument) {
    // A folder that does not exist.
    EXPECT_EQ(Export(Plan({}), dir_.File(L"missing\\plan.xml")).Result, vprFailed);

    // A target the save cannot replace keeps what it held, and nothing is left beside it.
    const std::wstring target = dir_.File(L"locked.xml");
    ASSERT_TRUE(testsupport::WriteFileBytes(target, "old plan"));
    {
        // A share mode of 0 denies others any access to the file while the handle is open. The
        // inner scope closes it before the contents are read below, as that read would be refused
        // too.
        rtl::UniqueFile lock(CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        EXPECT_EQ(Export(Plan({Sheet(kFloat, kOnePane)}), target).Result, vprFailed);
    }
    EXPECT_EQ(ReadBytes(target), "old plan");
    WIN32_FIND_DATAW found;
    // The search handle is empty when no name matches, which is the outcome wanted here.
    rtl::UniqueFind find(FindFirstFileW(dir_.File(L"*.tmp").c_str(), &found));
    EXPECT_FALSE(find) << "a temporary file was left behind";

    // An existing plan is replaced by the new one.
    TExport run = Export(Plan({}), target);
    EXPECT_EQ(run.Result, vprOK);
    EXPECT_EQ(run.Bytes.substr(0, 3), kBom);
}

// A host that passes no place for the result is refused before the export starts: no file, no host call.
TEST_F(ExportTest, WithoutAPlaceForTheResultNothingIsExported) {
    auto script = std::make_shared<THostScript>();
    rtl::IntfPtr<IKalVex> host(new kvhost::TKalVex(script, false));
    auto plugin = library_->Initialize(L"Software\\KalVex\\Plugins", 1033, host.Get());
    const TPlan plan = Plan({Sheet(kFloat, kOnePane)});
    rtl::IntfPtr<ISolution> solution(new kvhost::TSolution(script, plan));
    const std::wstring path = dir_.File(L"plan.xml");
    rtl::WideString target(path);
    // Starting the plug-in may already have called the host. Those calls are dropped here, so the
    // empty list expected below speaks for the save alone.
    script->Forget();
    // The slot is called by its number, with the arguments of BatchSavePlot and a null in the
    // place of the result. With nowhere to put a result, the refusal has to come back as the
    // status itself.
    EXPECT_EQ(testsupport::CallSlot(plugin.Get(), 30, 0u, stFile, target.Get(), solution.Get(),
                                    static_cast<TKvpResult*>(nullptr)),
              E_UNEXPECTED);
    EXPECT_EQ(script->Calls(), std::vector<std::wstring>{});
    EXPECT_EQ(ReadBytes(path), "(missing)");
    TKvpResult ignored;
    plugin->Finalize(&ignored);
}

TEST_F(ExportTest, HostTextsReachTheFileAsTheSystemConvertsTheirLines) {
    // The expected bytes are the system's UTF-8 of the whole line, unpaired surrogates included.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"Szk\u0142o & <ESG>", L"Szk\u0142o &amp; &lt;ESG&gt;"},
        {L"\u4E2D \U0001F9CA>", L"\u4E2D \U0001F9CA&gt;"},
        {L"end\xD83D", L"end\xD83D"},
        {L"\xDE00&\xD83D", L"\xDE00&amp;\xD83D"},
    };
    for (const auto& [name, escaped] : cases) {
        TPlan plan = Plan({Sheet(kFloat, kOnePane)});
        // The same name goes to the material and the pane, so the sheet header and the pane entry
        // are both checked for escaping and conversion.
        plan.Sheets[0].Material.Name = name;
        plan.Sheets[0].Panes[0].Name = name;
        TExport run = Export(plan);
        const std::string element = rtl::WideToUtf8(L"<Nazwa>" + escaped + L"</Nazwa>\r\n");
        const std::string pane = rtl::WideToUtf8(L"<Oznaczenie>" + escaped + L"</Oznaczenie>\r\n");
        EXPECT_NE(run.Bytes.find(element), std::string::npos) << rtl::WideToUtf8(escaped);
        EXPECT_NE(run.Bytes.find(pane), std::string::npos) << rtl::WideToUtf8(escaped);
    }
}

TEST_F(ExportTest, AFailedSheetLargerThanTheBufferLeavesNothingBehind) {
    TPlan big = Plan({Sheet(kFloat, kOnePane)});
    for (int i = 0; i < 3000; ++i) {
        kvhost::TPlanPane pane = big.Sheets[0].Panes[0];
        pane.Mark = L"M" + std::to_wstring(i) + std::wstring(100, L'\u0142');
        big.Sheets[0].Panes.push_back(pane);
    }
    // A cut from (0, 0) to (10, 10) is slanted, which makes this sheet fail. Cuts come after the
    // panes in a sheet's text.
    big.Sheets[0].Cuts.push_back({false, 0, 0, 10, 10});
    TPlan plan = Plan({Sheet(kFloat, kOnePane), Sheet(kFloat, kOnePane)});
    // The failing sheet goes between two good ones, so text left over from it would show up in the
    // middle of the document.
    plan.Sheets.insert(plan.Sheets.begin() + 1, big.Sheets[0]);
    TExport run = Export(plan);
    EXPECT_EQ(run.Result, vprOK);
    EXPECT_EQ(run.Plotted, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(run.Boxes.size(), 1u);
    EXPECT_EQ(run.Boxes[0].Tag, 1);
    // The file must equal, byte for byte, that of a plan which never had the large sheet; this
    // also means the second good sheet is numbered 2.
    EXPECT_EQ(run.Bytes, Export(Plan({Sheet(kFloat, kOnePane), Sheet(kFloat, kOnePane)})).Bytes);
}

TEST_F(ExportTest, WholeQuarterTurnsCountAtEveryAngleTheHostCanGive) {
    // 64800 tenths are 18 whole turns; 63900 three quarters more than 17; 65535 is 6553.5 degrees.
    struct TCase {
        int Angle;
        std::vector<std::string> Size;  // X and Y, or empty when the sheet fails
        // What is left after whole turns, in degrees: 65535 - 18 * 3600 = 735 tenths, reported as
        // 73.5.
        double Reported = 0;
    } const cases[] = {
        {64800, {"        <X>10</X>", "        <Y>5</Y>"}},
        {63900, {"        <X>5</X>", "        <Y>10</Y>"}},
        {65535, {}, 73.5},
        {899, {}, 89.9},
        {1, {}, 0.1},
    };
    for (const TCase& c : cases) {
        TPlan plan = Plan({Sheet(kFloat, kOnePane)});
        // The angle is an unsigned 16-bit number of tenths, so 65535 is the largest a host can
        // pass.
        plan.Sheets[0].Panes[0].Angle = static_cast<uint16_t>(c.Angle);
        TExport run = Export(plan);
        if (c.Size.empty()) {
            ASSERT_EQ(run.Boxes.size(), 1u) << c.Angle;
            EXPECT_EQ(run.Boxes[0].Text, rtl::Format(kCaption24En, {1}) + L" " +
                                             rtl::Format(kRotation, {c.Reported}, rtl::UserFormatSettings()))
                << c.Angle;
        } else {
            EXPECT_TRUE(run.Boxes.empty()) << c.Angle;
            // Starting after the Y0 line leaves just the pane's X and Y, the two lines that show
            // whether the sides were swapped.
            std::vector<std::string> box = Block(run.Bytes, "<Y0>", "</Szyba>");
            EXPECT_EQ(box, c.Size) << c.Angle;
        }
    }
}

TEST_F(ExportTest, EveryFailingHostCallIsSurvived) {
    // The plan has one of everything the export reads: a mark, an order, a device, a waste and a
    // cut. That brings in as many different host calls as possible, and its single sheet makes the
    // outcome of a failure plain.
    const TPlan plan = kvhost::ParsePlan(R"({"useOrders": true, "sheets": [{
        "width": 321000, "height": 225000,
        "material": {"name": "F", "kind": "mk2D", "thickness": 400, "device": "Torvel"},
        "panes": [{"width": 1000, "height": 500, "mark": "M", "name": "P", "order": "O", "x": 100, "y": 200}],
        "wastes": [{"x": 5000, "y": 0, "width": 2000, "height": 1000, "name": "W"}],
        "cuts": [{"x1": 0, "y1": 150, "x2": 321000, "y2": 150}]}]})",
                                         L"test plan");
    // A first run without faults records which host calls the export makes, so the list follows
    // the plug-in's code and need not be kept by hand. The set reduces repeated calls to one
    // entry.
    auto recorder = std::make_shared<THostScript>();
    ASSERT_EQ(Export(plan, {}, recorder).Result, vprOK);
    const std::set<std::wstring> calls(recorder->Calls().begin(), recorder->Calls().end());
    // Guards against a recording that is empty or nearly so, with which the loops below would pass
    // without testing anything.
    ASSERT_GT(calls.size(), 20u);
    // A failing status, and the status a host's own exception reaches the plug-in as.
    for (HRESULT status : {E_FAIL, E_UNEXPECTED}) {
        for (const std::wstring& call : calls) {
            auto script = std::make_shared<THostScript>();
            script->FailOn(call, status);
            const std::wstring path = dir_.File(L"faulty.xml");
            // The file of the pass before has to go first; otherwise a save that writes nothing
            // would leave it to be read as this pass's result.
            DeleteFileW(path.c_str());
            TExport run = Export(plan, path, script);
            SCOPED_TRACE(rtl::WideToUtf8(call));
            // A failing host call does not come back as a failed status: the call itself succeeds,
            // and Result tells what happened.
            EXPECT_EQ(run.Status, S_OK);
            if (run.Result == vprOK) {
                // Failed inside the sheet: reported, left out, not marked.
                ASSERT_EQ(run.Boxes.size(), 1u);
                // With its only sheet left out, the document is still saved, with nothing between
                // the empty number and the closing root tag.
                EXPECT_EQ(run.Plotted, std::vector<bool>{false});
                EXPECT_EQ(Block(run.Bytes, "<Numer></Numer>", "</Optymalizacja>"), std::vector<std::string>{});
            } else {
                // Failed while choosing sheets: nothing is saved.
                EXPECT_EQ(run.Result, vprException);
                EXPECT_EQ(run.Bytes, "(missing)");
                EXPECT_TRUE(run.Boxes.empty());
            }
        }
    }
}

}  // namespace
