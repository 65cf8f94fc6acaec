// The sample plan, damaged: cut short, each byte replaced by characters that matter to JSON, and values made
// hostile. Each read ends in a plan or in a plan error that names the file, and the heaps stay sound after each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/PlanFile.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

struct Mutant {
    std::string what;
    std::string json;
};

std::vector<Mutant> Mutants(const std::string& plan) {
    std::vector<Mutant> out;
    for (size_t n = 0; n < plan.size(); n += 3) out.push_back({"cut at " + std::to_string(n), plan.substr(0, n)});
    for (size_t at = 0; at < plan.size(); ++at) {
        for (char c : {'"', '{', ']', '0', '-', '\\', '\0', '\xFF'}) {
            if (plan[at] == c) continue;
            std::string changed = plan;
            changed[at] = c;
            out.push_back({"byte " + std::to_string(int(uint8_t(c))) + " at " + std::to_string(at), changed});
        }
    }
    // Every number made one that fits nowhere, negative, or fractional.
    for (size_t at = plan.find_first_of("0123456789"); at != std::string::npos;
         at = plan.find_first_of("0123456789", plan.find_first_not_of("0123456789", at))) {
        const size_t end = plan.find_first_not_of("0123456789", at);
        for (const char* number : {"18446744073709551616", "-9223372036854775809", "4294967296", "1e400", "0.5"}) {
            std::string changed = plan;
            changed.replace(at, end - at, number);
            out.push_back({std::string(number) + " at " + std::to_string(at), changed});
        }
    }
    const std::string deep(100000, '[');
    out.push_back({"deep nesting", R"({"sheets": )" + deep + std::string(100000, ']') + "}"});
    out.push_back({"deep nesting, unclosed", R"({"sheets": )" + deep});
    out.push_back({"long name", R"({"sheets": [], ")" + std::string(1 << 20, 'n') + R"(": 1})"});
    out.push_back({"name twice", R"({"sheets": [], "sheets": {}})"});
    return out;
}

TEST(PlanFileMutation, EndsInAPlanOrAPlanError) {
    const std::string plan =
        testsupport::ReadFileBytes(testsupport::SourceDir() + L"\\data\\sample-plan.json").value_or("");
    ASSERT_FALSE(plan.empty());
    int refused = 0;
    for (const Mutant& m : Mutants(plan)) {
        SCOPED_TRACE(m.what);
        try {
            kvhost::ParsePlan(m.json, L"damaged.json");
        } catch (const kvhost::EPlanError& e) {
            ++refused;
            EXPECT_TRUE(e.Message().starts_with(L"damaged.json: ")) << rtl::WideToUtf8(e.Message());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a plan error: " << e.what();
        }
        ASSERT_TRUE(testsupport::HeapsValid());
    }
    EXPECT_GT(refused, 0);
}

}  // namespace
