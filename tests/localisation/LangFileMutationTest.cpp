// Language files of every layout, damaged: cut at every length, each byte flipped, and a hostile count written
// at every offset. Each read takes the file or refuses it and leaves what was loaded as it was, and the heaps
// stay sound after each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localisation/language/RQWLangData.h"
#include "tests/localisation/support/LangFileBytes.h"
#include "tests/support/HeapCheck.h"
#include "tests/support/TestPaths.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Mutant {
    std::string what;
    Bytes bytes;
};

std::vector<Mutant> Mutants(const Bytes& file) {
    std::vector<Mutant> out;
    for (size_t n = 0; n < file.size(); ++n) out.push_back({"cut at " + std::to_string(n), Bytes(file.begin(), file.begin() + long(n))});
    for (size_t at = 0; at < file.size(); ++at) {
        for (uint8_t mask : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)}) {
            Bytes flipped = file;
            flipped[at] ^= mask;
            out.push_back({"flip " + std::to_string(mask) + " at " + std::to_string(at), flipped});
        }
        for (uint32_t count : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x00010000u}) {
            Bytes changed = file;
            for (size_t i = 0; i < 4 && at + i < changed.size(); ++i) changed[at + i] = uint8_t(count >> (8 * i));
            out.push_back({"count " + std::to_string(count) + " at " + std::to_string(at), changed});
        }
    }
    return out;
}

class LangFileMutation : public ::testing::TestWithParam<int32_t> {};

TEST_P(LangFileMutation, EveryReadTakesTheFileOrLeavesWhatWasLoaded) {
    const int32_t version = GetParam();
    const Bytes file = version == 768 ? langtest::Sample768() : langtest::SampleOlder(version);
    testsupport::TempDir dir;
    const std::wstring sample = dir.File(L"sample.mld"), damaged = dir.File(L"damaged.mld");
    langtest::WriteFile(sample, file);
    TRQWTranslations t;
    ASSERT_TRUE(t.ReadLangData(sample));
    const std::wstring loaded = langtest::Dump(t);
    int refused = 0;
    for (const Mutant& m : Mutants(file)) {
        SCOPED_TRACE(m.what);
        // Each damaged file meets the sample's content, so that a refusal is measured against it.
        if (langtest::Dump(t) != loaded) {
            ASSERT_TRUE(t.ReadLangData(sample));
        }
        langtest::WriteFile(damaged, m.bytes);
        if (!t.ReadLangData(damaged)) {
            ++refused;
            EXPECT_EQ(langtest::Dump(t), loaded);
        }
        ASSERT_TRUE(testsupport::HeapsValid());
    }
    EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LangFileMutation, ::testing::Values(256, 512, 768),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             std::string name = "V";
                             return name += std::to_string(info.param);
                         });

}  // namespace
