// The stand-in host's plan files: what they hold, and refusals that say where and what.
#include <gtest/gtest.h>

#include "host/PlanFile.h"
#include "tests/support/TestPaths.h"

namespace {

using kvhost::EPlanError;
using kvhost::ParsePlan;

TEST(PlanFile, ReadsEveryFieldAndTheDefaults) {
    auto plan = ParsePlan(R"({"useOrders": true, "sheets": [
        {"width": 3, "height": 4, "margins": {"left": 1, "top": 2},
         "material": {"name": "Float \u0142", "kind": "mk1D", "thickness": 400, "device": "Torvel"},
         "transform": {"mirrorX": true, "offsetY": -5},
         "panes": [{"width": 10, "height": 20, "mark": "M", "name": "N", "order": "O", "x": -1, "y": 2, "angle": 65535}],
         "wastes": [{"x": 1, "y": 2, "width": 3, "height": 4, "name": "W"}],
         "cuts": [{"curved": true, "x1": 1, "y1": 2, "x2": 3, "y2": 4}]},
        {"width": 1, "height": 1, "material": {"name": "", "kind": 9, "thickness": 0}, "panes": []}]})",
                          L"p.json");
    EXPECT_TRUE(plan.UseOrders);
    ASSERT_EQ(plan.Sheets.size(), 2u);
    const auto& s = plan.Sheets[0];
    EXPECT_EQ(s.X, 3);
    EXPECT_EQ(s.MarginLeft, 1);
    EXPECT_EQ(s.MarginBottom, 0);
    EXPECT_EQ(s.MarginTop, 2);
    EXPECT_EQ(s.Material.Name, L"Float \u0142");
    EXPECT_EQ(s.Material.Kind, mk1D);
    EXPECT_EQ(s.Material.Device, std::optional<std::wstring>(L"Torvel"));
    EXPECT_TRUE(s.Transform.MirrorX);
    EXPECT_FALSE(s.Transform.MirrorY);
    EXPECT_EQ(s.Transform.OffsetY, -5);
    ASSERT_EQ(s.Panes.size(), 1u);
    EXPECT_EQ(s.Panes[0].Angle, 65535);
    EXPECT_EQ(s.Panes[0].X, -1);
    EXPECT_EQ(s.Panes[0].Order, L"O");
    ASSERT_EQ(s.Wastes.size(), 1u);
    EXPECT_EQ(s.Wastes[0].Name, L"W");
    ASSERT_EQ(s.Cuts.size(), 1u);
    EXPECT_TRUE(s.Cuts[0].Curved);
    EXPECT_EQ(s.Cuts[0].Y2, 4);
    const auto& t = plan.Sheets[1];
    EXPECT_EQ(t.Material.Kind, 9);
    EXPECT_FALSE(t.Material.Device);
    EXPECT_TRUE(t.Wastes.empty());
    EXPECT_EQ(t.Transform.OffsetX, 0);
}

TEST(PlanFile, RefusesWhatItCannotUseAndSaysWhereAndWhat) {
    const std::string sheet = R"("width": 1, "height": 1, "material": {"name": "F", "kind": "mk2D", "thickness": 1})";
    const std::pair<std::string, std::wstring> cases[] = {
        {"{\"sheets\": [", L"p.json: not valid JSON at byte"},
        {"[]", L"p.json: top level: expected an object"},
        {"{}", L"p.json: sheets: expected a value (it is missing)"},
        {R"({"sheets": {}})", L"p.json: sheets: expected an array"},
        {R"({"sheets": [{"height": 1}]})", L"p.json: sheets[0].width: expected a value (it is missing)"},
        {R"({"sheets": [{)" + sheet + R"(, "panes": [{"width": 1, "height": 1, "name": "P", "x": 0, "y": 0, "angle": -1}]}]})",
         L"p.json: sheets[0].panes[0].angle: expected an integer from 0 to 65535"},
        {R"({"sheets": [{)" + sheet + R"(, "panes": [], "wastes": [{"x": 1.5}]}]})",
         L"p.json: sheets[0].wastes[0].x: expected an integer from -2147483648 to 2147483647"},
        {R"({"sheets": [{"width": 2147483648, "height": 1}]})",
         L"p.json: sheets[0].width: expected an integer from -2147483648 to 2147483647"},
        {R"({"sheets": [{)" + sheet + R"(, "panes": [], "colour": 1}]})",
         L"p.json: sheets[0].colour: expected nothing here (unknown name \"colour\")"},
        {R"({"useOrders": 1, "sheets": []})", L"p.json: useOrders: expected true or false"},
        {R"({"sheets": [{"width": 1, "height": 1, "material": {"name": 7}}]})",
         L"p.json: sheets[0].material.name: expected a string"},
        {R"({"sheets": [{"width": 1, "height": 1, "material": {"name": "F", "kind": "glass"}}]})",
         L"p.json: sheets[0].material.kind: expected \"mkUnknown\", \"mk1D\", \"mk2D\" or an integer from 0 to 255"},
        // Numbers that no double holds are refused where they stand, like any other mistyped number.
        {R"({"sheets": [{"width": 1e400, "height": 1}]})",
         L"p.json: sheets[0].width: expected an integer from -2147483648 to 2147483647"},
        {R"({"sheets": [{"width": 1, "height": 1, "material": {"name": "F", "kind": -1E+999}}]})",
         L"p.json: sheets[0].material.kind: expected \"mkUnknown\", \"mk1D\", \"mk2D\" or an integer from 0 to 255"},
        {R"({"sheets": [{"height": 1e400, "width": 2e400}]})",
         L"p.json: sheets[0].width: expected an integer from -2147483648 to 2147483647"},
        {"1e400", L"p.json: top level: expected an object"},
        {R"({"useOrders": 1e400, "sheets": [})", L"p.json: not valid JSON at byte 33"},
    };
    for (const auto& [json, message] : cases) {
        try {
            ParsePlan(json, L"p.json");
            ADD_FAILURE() << json;
        } catch (const EPlanError& e) {
            EXPECT_TRUE(e.Message().starts_with(message)) << rtl::WideToUtf8(e.Message());
        }
    }
}

TEST(PlanFile, AMissingFileIsNamed) {
    testsupport::TempDir dir;
    try {
        kvhost::ReadPlanFile(dir.File(L"none.json"));
        ADD_FAILURE();
    } catch (const EPlanError& e) {
        EXPECT_TRUE(e.Message().starts_with(dir.File(L"none.json") + L": cannot be opened"));
    }
}

TEST(PlanFile, TheSamplePlanIsReadable) {
    auto plan = kvhost::ReadPlanFile(testsupport::SourceDir() + L"\\data\\sample-plan.json");
    EXPECT_EQ(plan.Sheets.size(), 4u);
}

}  // namespace
