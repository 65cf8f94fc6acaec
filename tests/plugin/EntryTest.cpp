/*
 * Calls the library's entry function with a factory for a small plug-in that gives a chosen answer
 * to its initialisation. The entry function creates the plug-in, puts it into the caller's
 * variable and then initialises it. The tests therefore look at both the exception and the
 * variable, and release what they were given.
 */
#include <gtest/gtest.h>

#include "Plugins/Torvel/uKvpPluginBase.h"
#include "Plugins/Torvel/uTorvelEntry.h"

namespace {

class TRefusingPlugin : public TKvpPluginBase {
public:
    explicit TRefusingPlugin(TKvpResult aAnswer) : TKvpPluginBase(L"R", L"R", 0), answer_(aAnswer) {}

protected:
    TKvpResult DoInitialize(const std::wstring& aRegRoot, int32_t aLanguageId, IKalVex* aKalVex) override {
        // The base class still does its normal work; only the answer is replaced.
        TKvpPluginBase::DoInitialize(aRegRoot, aLanguageId, aKalVex);
        return answer_;
    }

private:
    TKvpResult answer_;
};

TEST(Entry, HandsOverThePluginInitialisedWithTheHostsValues) {
    IKvPlugin* plugin = nullptr;
    KvpInitializeV2Impl(&plugin, L"Software\\Host", 1033, nullptr, [] { return new TRefusingPlugin(vprOK); });
    ASSERT_NE(plugin, nullptr);
    BSTR root = nullptr;
    EXPECT_EQ(plugin->GetRegRoot(&root), S_OK);
    EXPECT_STREQ(root, L"Software\\Host");
    SysFreeString(root);
    // Release returns the count that remains, so 0 means nobody else kept a reference.
    EXPECT_EQ(plugin->Release(), 0u) << "the caller's variable holds the only reference";
}

TEST(Entry, AnInitializeOtherThanOkRaisesWithThePluginAlreadyHandedOver) {
    for (TKvpResult answer : {vprFailed, vprException, vprNotImplemented}) {
        IKvPlugin* plugin = nullptr;
        try {
            KvpInitializeV2Impl(&plugin, nullptr, 0, nullptr, [=] { return new TRefusingPlugin(answer); });
            ADD_FAILURE() << "no exception for answer " << int(answer);
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), L"Failed to initialize the plugin!");
        }
        // The exception does not take the plug-in back: the caller still has to release it.
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->Release(), 0u);
    }
}

TEST(Entry, AFailingConstructionLeavesTheVariableEmpty) {
    IKvPlugin* plugin = nullptr;
    // The factory throws before there is a plug-in to hand over, and its own exception type
    // reaches the caller unchanged.
    EXPECT_THROW(KvpInitializeV2Impl(&plugin, nullptr, 0, nullptr,
                                     []() -> IKvPlugin* { throw rtl::EOutOfResources(L"no memory"); }),
                 rtl::EOutOfResources);
    EXPECT_EQ(plugin, nullptr);
}

}  // namespace
