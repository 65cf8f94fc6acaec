// Export of a large cutting plan through the real plug-in, against a durable write of the same
// bytes (written, flushed and renamed over the target, as a safe save does) and a plain write.
//   bench_export_plan PLUGIN [FOLDER]   (FOLDER: where the files go, default: the current folder)
// Prints the median times of several runs, their ratios and the memory the export adds to the
// process, and checks the document against the one the string-list writer made of this plan.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchSupport.h"
#include "host/HostObjects.h"
#include "host/PluginLibrary.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WideString.h"

namespace {

constexpr int kSheets = 500;
constexpr int kPanesPerSheet = 200;
constexpr int kRuns = 7;

// The document the string-list writer (every line a list entry, the list saved as UTF-8) made of
// BigPlan(): the bytes must stay exactly these.
constexpr size_t kListWriterSize = 28309239;
constexpr unsigned long kListWriterCrc = 0xe872656eUL;

kvhost::TPlan BigPlan() {
    kvhost::TPlan plan;
    plan.UseOrders = true;
    for (int s = 0; s < kSheets; ++s) {
        kvhost::TPlanSheet sheet;
        sheet.X = 321000;
        sheet.Y = 225000;
        sheet.MarginLeft = sheet.MarginBottom = sheet.MarginRight = sheet.MarginTop = 1000;
        sheet.Material = {L"Float 4 mm", mk2D, 400, L"Torvel"};
        if (s % 2) sheet.Material.Name = L"Szk\u0142o hartowane <ESG> & folia \U0001F9CA";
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
        for (int w = 0; w < 10; ++w) sheet.Wastes.push_back({1000 + w * 100, 220000, 5000, 4000, L"\u015Acinek"});
        for (int c = 0; c < 30; ++c) sheet.Cuts.push_back({false, 1000 + c * 10000, 0, 1000 + c * 10000, 225000});
        plan.Sheets.push_back(std::move(sheet));
    }
    return plan;
}

std::string ReadAll(const std::wstring& aPath) {
    rtl::UniqueFile f(CreateFileW(aPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes(GetFileSize(f.Get(), nullptr), '\0');
    DWORD read = 0;
    ReadFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    return bytes;
}

void Check(bool aOk, const wchar_t* aWhat) {
    if (!aOk) rtl::RaiseLastOSError(aWhat);
}

void WriteAll(const std::wstring& aPath, const std::string& aBytes, bool aFlush) {
    rtl::UniqueFile f(CreateFileW(aPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    Check(static_cast<bool>(f), L"CreateFileW");
    DWORD written = 0;
    Check(WriteFile(f.Get(), aBytes.data(), static_cast<DWORD>(aBytes.size()), &written, nullptr), L"WriteFile");
    if (aFlush) Check(FlushFileBuffers(f.Get()), L"FlushFileBuffers");
}

// What a safe save cannot go under: the bytes written to a file beside the target, flushed,
// and renamed over the target.
void DurableWrite(const std::wstring& aTarget, const std::string& aBytes) {
    const std::wstring temp = aTarget + L".tmp";
    WriteAll(temp, aBytes, true);
    Check(MoveFileExW(temp.c_str(), aTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
          L"MoveFileExW");
}

void SettlePlainWrite(const std::wstring& aPath) {
    rtl::UniqueFile f(CreateFileW(aPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    Check(static_cast<bool>(f) && FlushFileBuffers(f.Get()), L"FlushFileBuffers");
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: bench_export_plan PLUGIN [FOLDER]\n", stderr);
        return 2;
    }
    const std::wstring folder = argc > 2 ? std::wstring(argv[2]) + L"\\" : std::wstring();
    bool matches = false;
    const int failed = RunBench([&] {
        kvhost::TPluginLibrary library(argv[1]);
        auto script = std::make_shared<kvhost::THostScript>();
        script->SetRecording(false);
        const kvhost::TPlan plan = BigPlan();
        rtl::IntfPtr<ISolution> solution(new kvhost::TSolution(script, plan));
        rtl::IntfPtr<IKalVex> host(new kvhost::TKalVex(script, plan.UseOrders));
        auto plugin = library.Initialize(L"Software\\KalVex\\Plugins", 1033, host.Get());
        const std::wstring target = folder + L"bench-plan.xml";
        rtl::WideString path(target);
        const auto exportPlan = [&] {
            TKvpResult result = vprFailed;
            rtl::OleCheck(plugin->BatchSavePlot(0, stFile, path.Get(), solution.Get(), &result), L"BatchSavePlot");
            if (result != vprOK) throw rtl::Exception(L"the export answered " + std::to_wstring(result));
        };

        // The first export on its own: what it adds to the memory the plan already holds.
        const PROCESS_MEMORY_COUNTERS before = Memory();
        exportPlan();
        const PROCESS_MEMORY_COUNTERS after = Memory();
        const std::string bytes = ReadAll(target);

        std::vector<double> exportTimes, durableTimes, plainTimes, walkTimes;
        for (int run = 0; run < kRuns; ++run) {
            double start = Now();
            exportPlan();
            exportTimes.push_back(Now() - start);
            start = Now();
            DurableWrite(folder + L"bench-durable.xml", bytes);
            durableTimes.push_back(Now() - start);
            start = Now();
            WriteAll(folder + L"bench-plain.xml", bytes, false);
            plainTimes.push_back(Now() - start);
            // Its bytes go to the disk untimed, so that no run pays for those of another.
            SettlePlainWrite(folder + L"bench-plain.xml");
            start = Now();
            WalkPlan(solution.Get(), host.Get());
            walkTimes.push_back(Now() - start);
        }
        TKvpResult ignored;
        plugin->Finalize(&ignored);

        const double exportMs = Median(exportTimes) * 1000, durableMs = Median(durableTimes) * 1000,
                     plainMs = Median(plainTimes) * 1000;
        const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
        std::printf("plan: %d panes on %d sheets, document %.1f MiB\n", kSheets * kPanesPerSheet, kSheets,
                    MiB(bytes.size()));
        std::printf("export, median of %d: %.1f ms\n", kRuns, exportMs);
        std::printf("durable write of the same bytes (write, flush, rename), median of %d: %.1f ms\n", kRuns, durableMs);
        std::printf("plain write of the same bytes, median of %d: %.1f ms\n", kRuns, plainMs);
        std::printf("ratio to the durable write: %.2f\n", exportMs / durableMs);
        std::printf("ratio to the plain write: %.2f\n", exportMs / plainMs);
        std::printf("of the export, the host's own calls (panes only), median of %d: %.1f ms\n", kRuns,
                    Median(walkTimes) * 1000);
        std::printf("memory: %.1f MiB in use with the plan built (peak %.1f MiB), peak %.1f MiB after the first "
                    "export: +%.2f MiB\n",
                    MiB(before.WorkingSetSize), MiB(before.PeakWorkingSetSize), MiB(after.PeakWorkingSetSize),
                    MiB(after.PeakWorkingSetSize - std::min(after.PeakWorkingSetSize, before.WorkingSetSize)));
        matches = bytes.size() == kListWriterSize && crc == kListWriterCrc;
        if (matches)
            std::printf("document: the string-list writer's bytes (%zu, CRC-32 %08lx)\n", bytes.size(), crc);
        else
            std::printf("document: %zu bytes, CRC-32 %08lx; the string-list writer's: %zu bytes, CRC-32 %08lx\n",
                        bytes.size(), crc, kListWriterSize, kListWriterCrc);
    });
    // A document other than the string-list writer's fails the run as an error does.
    return failed != 0 || !matches ? 1 : 0;
}
