// Export of a large cutting plan through the real plug-in, against one plain write of the same bytes.
//   bench_export_plan PLUGIN [FOLDER]   (FOLDER: where the files go, default: the current folder)
// Prints the median times of several runs, their ratio and the process's peak memory.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "host/HostObjects.h"
#include "host/PluginLibrary.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WideString.h"

namespace {

constexpr int kSheets = 500;
constexpr int kPanesPerSheet = 200;
constexpr int kRuns = 5;

kvhost::TPlan BigPlan() {
    kvhost::TPlan plan;
    plan.UseOrders = true;
    for (int s = 0; s < kSheets; ++s) {
        kvhost::TPlanSheet sheet;
        sheet.X = 321000;
        sheet.Y = 225000;
        sheet.MarginLeft = sheet.MarginBottom = sheet.MarginRight = sheet.MarginTop = 1000;
        sheet.Material = {L"Float 4 mm", mk2D, 400, L"Torvel"};
        for (int p = 0; p < kPanesPerSheet; ++p) {
            kvhost::TPlanPane pane;
            pane.Width = 15000 + 37 * p;
            pane.Height = 10000 + 53 * p;
            pane.Mark = L"M-" + std::to_wstring(s) + L"-" + std::to_wstring(p);
            pane.Name = L"Window " + std::to_wstring(p);
            pane.Order = L"ZL 2026/" + std::to_wstring(s);
            pane.X = 1000 + (p % 20) * 16000;
            pane.Y = 1000 + (p / 20) * 22000;
            pane.Angle = (p % 4) * 900;
            sheet.Panes.push_back(std::move(pane));
        }
        for (int w = 0; w < 10; ++w) sheet.Wastes.push_back({1000 + w * 100, 220000, 5000, 4000, L"Offcut"});
        for (int c = 0; c < 30; ++c) sheet.Cuts.push_back({false, 1000 + c * 10000, 0, 1000 + c * 10000, 225000});
        plan.Sheets.push_back(std::move(sheet));
    }
    return plan;
}

double Median(std::vector<double> aValues) {
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

std::string ReadAll(const std::wstring& aPath) {
    rtl::UniqueFile f(CreateFileW(aPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes(GetFileSize(f.Get(), nullptr), '\0');
    DWORD read = 0;
    ReadFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    return bytes;
}

void WriteAll(const std::wstring& aPath, const std::string& aBytes) {
    rtl::UniqueFile f(CreateFileW(aPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    WriteFile(f.Get(), aBytes.data(), static_cast<DWORD>(aBytes.size()), &written, nullptr);
}

// The host calls an export makes, and nothing else: what no exporter can go under.
void WalkPlan(ISolution* aSolution, IKalVex* aHost) {
    int32_t sheets = 0;
    aSolution->GetSheetCount(&sheets);
    for (int32_t i = 0; i < sheets; ++i) {
        rtl::IntfPtr<ISolutionSheet> sheet;
        aSolution->GetSheet(i, sheet.Put());
        rtl::IntfPtr<ISheet> plain;
        sheet->GetSheet(plain.Put());
        rtl::IntfPtr<IMaterial> material;
        plain->GetMaterial(material.Put());
        rtl::WideString name;
        material->GetName(name.Put());
        rtl::IntfPtr<ISolutionFormats> panes;
        sheet->GetFormats(panes.Put());
        int32_t count = 0, v = 0;
        panes->GetCount(&count);
        for (int32_t p = 0; p < count; ++p) {
            rtl::IntfPtr<ISolutionFormat> pane;
            panes->GetItem(p, pane.Put());
            rtl::IntfPtr<IFormat> format;
            pane->GetFormat(format.Put());
            uint16_t angle = 0;
            pane->GetX(&v);
            pane->GetY(&v);
            pane->GetAngle(&angle);
            format->GetWidth(&v);
            format->GetHeight(&v);
            rtl::WideString mark, orderName;
            format->GetMark(mark.Put());
            KvBool useOrders = 0;
            aHost->GetUseOrders(&useOrders);
            rtl::IntfPtr<IOrder> order;
            format->GetOrder(order.Put());
            order->GetName(orderName.Put());
            int32_t x = 0, y = 0;
            sheet->Transform(&x, &y);
            sheet->Transform(&x, &y);
        }
    }
}

double PeakMiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return static_cast<double>(counters.PeakWorkingSetSize) / (1 << 20);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: bench_export_plan PLUGIN [FOLDER]\n", stderr);
        return 2;
    }
    const std::wstring folder = argc > 2 ? std::wstring(argv[2]) + L"\\" : std::wstring();
    try {
        kvhost::TPluginLibrary library(argv[1]);
        auto script = std::make_shared<kvhost::THostScript>();
        script->SetRecording(false);
        const kvhost::TPlan plan = BigPlan();
        rtl::IntfPtr<ISolution> solution(new kvhost::TSolution(script, plan));
        rtl::IntfPtr<IKalVex> host(new kvhost::TKalVex(script, plan.UseOrders));
        auto plugin = library.Initialize(L"Software\\KalVex\\Plugins", 1033, host.Get());
        const std::wstring target = folder + L"bench-plan.xml";
        rtl::WideString path(target);

        const double before = PeakMiB();
        std::vector<double> exportTimes, writeTimes;
        for (int run = 0; run < kRuns; ++run) {
            TKvpResult result = vprFailed;
            const double start = Now();
            rtl::OleCheck(plugin->BatchSavePlot(0, stFile, path.Get(), solution.Get(), &result), L"BatchSavePlot");
            exportTimes.push_back(Now() - start);
            if (result != vprOK) throw rtl::Exception(L"the export answered " + std::to_wstring(result));
        }
        const double afterExport = PeakMiB();
        std::vector<double> walkTimes;
        for (int run = 0; run < kRuns; ++run) {
            const double start = Now();
            WalkPlan(solution.Get(), host.Get());
            walkTimes.push_back(Now() - start);
        }
        const std::string bytes = ReadAll(target);
        for (int run = 0; run < kRuns; ++run) {
            const double start = Now();
            WriteAll(folder + L"bench-plain.xml", bytes);
            writeTimes.push_back(Now() - start);
        }
        TKvpResult ignored;
        plugin->Finalize(&ignored);

        const double exportMs = Median(exportTimes) * 1000, writeMs = Median(writeTimes) * 1000;
        const double documentMiB = static_cast<double>(bytes.size()) / (1 << 20);
        std::printf("plan: %d panes on %d sheets, document %.1f MiB\n", kSheets * kPanesPerSheet, kSheets, documentMiB);
        std::printf("export, median of %d: %.1f ms\n", kRuns, exportMs);
        std::printf("one plain write of the same bytes, median of %d: %.1f ms\n", kRuns, writeMs);
        std::printf("ratio: %.2f\n", exportMs / writeMs);
        std::printf("of the export, the host's own calls (panes only), median of %d: %.1f ms\n", kRuns,
                    Median(walkTimes) * 1000);
        std::printf("peak working set: %.1f MiB with the plan built, %.1f MiB after the exports "
                    "(+%.1f MiB, %.1f times the document)\n",
                    before, afterExport, afterExport - before, (afterExport - before) / documentMiB);
        return 0;
    } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "bench_export_plan: %s\n", rtl::WideToUtf8(e.Message()).c_str());
        return 1;
    }
}
