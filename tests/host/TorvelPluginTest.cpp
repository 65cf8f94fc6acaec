// The plug-in's own operations, through the real library as the host calls them.
#include <gtest/gtest.h>

#include "host/HostObjects.h"
#include "host/PluginLibrary.h"
#include "platform/rtl/WideString.h"
#include "tests/host/LoadedPlugin.h"
#include "tests/support/TestPaths.h"

namespace {

// Runs the plug-in's own operations through the loaded library. Start builds a fresh host object
// around the shared script_ and returns an initialised plug-in, which each test queries and then
// ends with Finalize. Because script_ outlives the single host object, a test can look there for
// calls the plug-in made. The expected titles are the two constants below, picked by language id.
class TorvelPluginTest : public LoadedPluginTest {
protected:
    // The new host replaces the one in host_, so a test may call this repeatedly;
    // TheTitleFollowsTheHostsLanguageOrTheFilesDefault does so once per language, after finalizing
    // the previous plug-in.
    rtl::IntfPtr<IKvPlugin> Start(int32_t aLanguageId) {
        host_ = rtl::IntfPtr<IKalVex>(new kvhost::TKalVex(script_, false));
        return library_->Initialize(L"Software\\KalVex\\Plugins", aLanguageId, host_.Get());
    }
    static std::wstring Title(IKvPlugin* aPlugin) {
        rtl::WideString title;
        EXPECT_EQ(aPlugin->GetTitle(title.Put()), S_OK);
        return title.Str();
    }

    kvhost::THostScriptPtr script_ = std::make_shared<kvhost::THostScript>();
    rtl::IntfPtr<IKalVex> host_;
};

const std::wstring kTitlePl = L"Plan rozkroju Torvel (XML)";
const std::wstring kTitleEn = L"Torvel cutting plan (XML)";

TEST_F(TorvelPluginTest, TheTitleFollowsTheHostsLanguageOrTheFilesDefault) {
    // Only 1033 selects English. 1045 selects Polish, and 1031 and 0 fall back to the same Polish
    // title.
    const std::pair<int32_t, std::wstring> cases[] = {{1033, kTitleEn}, {1045, kTitlePl}, {1031, kTitlePl}, {0, kTitlePl}};
    for (const auto& [language, title] : cases) {
        auto plugin = Start(language);
        EXPECT_EQ(Title(plugin.Get()), title) << language;
        // Not 0, because 0 is one of the ids tested and an unwritten variable would then pass.
        int32_t kept = -1;
        EXPECT_EQ(plugin->GetLanguageId(&kept), S_OK);
        EXPECT_EQ(kept, language) << "the host's id is kept even when the file lacks it";
        TKvpResult r;
        plugin->Finalize(&r);
    }
}

TEST_F(TorvelPluginTest, ALanguageChangeSelectsAgain) {
    auto plugin = Start(1045);
    EXPECT_EQ(plugin->SetLanguageId(1033), S_OK);
    EXPECT_EQ(Title(plugin.Get()), kTitleEn);
    // An id without texts goes back to the Polish default; it does not leave the English title
    // from the previous call in place.
    EXPECT_EQ(plugin->SetLanguageId(4242), S_OK);
    EXPECT_EQ(Title(plugin.Get()), kTitlePl);
    TKvpResult r;
    plugin->Finalize(&r);
    EXPECT_EQ(plugin->SetLanguageId(1033), S_OK) << "after Finalize the id is only kept";
}

TEST_F(TorvelPluginTest, AnnouncesOnlyTheXmlExportOfResults) {
    auto plugin = Start(1033);
    // The raw pointer is kept to read extensions later; held owns the reference, so callback is
    // valid only while held lives.
    auto* callback = new kvhost::TEnumExtensionsCallback(script_);
    rtl::IntfPtr<IKvEnumExtensionsCallback> held(callback);
    // The same callback collects over all three types, so the single entry expected afterwards
    // also proves that import and export announce nothing, though they too answer vprOK.
    for (TKvpExtensionType type : {etImport, etExport, etExportResults}) {
        TKvpResult r = vprFailed;
        EXPECT_EQ(plugin->EnumExtensions(type, held.Get(), &r), S_OK);
        EXPECT_EQ(r, vprOK) << int(type);
    }
    ASSERT_EQ(callback->extensions.size(), 1u);
    EXPECT_EQ(callback->extensions[0].Type, etExportResults);
    EXPECT_EQ(callback->extensions[0].Extension, L".xml");
    EXPECT_EQ(callback->extensions[0].Title, kTitleEn);
    TKvpResult r;
    plugin->Finalize(&r);
}

TEST_F(TorvelPluginTest, ConfigurationCallsSucceedAndTouchNothing) {
    auto plugin = Start(1033);
    // Initialisation may have left calls in the script; from here on an empty list speaks for the
    // two configuration calls alone.
    script_->Forget();
    rtl::WideString key(L"Software\\KalVex\\Plugins\\Torvel"), version(L"5.0");
    TKvpResult r = vprFailed;
    EXPECT_EQ(plugin->LoadConfig(key.Get(), version.Get(), &r), S_OK);
    EXPECT_EQ(r, vprOK);
    r = vprFailed;
    EXPECT_EQ(plugin->SaveConfig(key.Get(), &r), S_OK);
    EXPECT_EQ(r, vprOK);
    EXPECT_TRUE(script_->Calls().empty());
    HKEY k = nullptr;
    // This needs a user profile in which the key does not exist beforehand.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, key.Get(), 0, KEY_READ, &k), ERROR_SUCCESS) << "nothing was stored";
    if (k) RegCloseKey(k);
    plugin->Finalize(&r);
}

TEST_F(TorvelPluginTest, ThePlotterInformationIsTheTables) {
    auto plugin = Start(1033);
    rtl::IntfPtr<IKvPlotterInfo> info;
    ASSERT_EQ(plugin->GetPlotterInfo(info.Put()), S_OK);
    ASSERT_TRUE(info);
    TMaterialKinds kinds = 0;
    TKvAxisDirection x{}, y{};
    // The three flags start opposite to the values expected below, so a getter that writes nothing
    // is noticed.
    KvBool cross = 0, anyShapes = 1, twoD = 0;
    int32_t rotation = -1;
    TMirrors mirror = 0;
    info->GetMaterialKinds(&kinds);
    info->GetAxisX(&x);
    info->GetAxisY(&y);
    info->GetCanCrossCuts(&cross);
    info->GetCanCutAnyShapes(&anyShapes);
    info->GetTwoDimensionMoves(&twoD);
    info->GetDefaultRotation(&rotation);
    info->GetDefaultMirror(&mirror);
    EXPECT_EQ(kinds, SetOf(mk2D));
    EXPECT_EQ(x, adEast);
    EXPECT_EQ(y, adNorth);
    EXPECT_EQ(cross, 1);
    EXPECT_EQ(anyShapes, 0);
    EXPECT_EQ(twoD, 1);
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(mirror, SetOf(mVertical));

    TKvpResult r;
    plugin->Finalize(&r);
    rtl::IntfPtr<IKvPlotterInfo> after;
    EXPECT_EQ(plugin->GetPlotterInfo(after.Put()), S_OK);
    EXPECT_FALSE(after) << "released by Finalize";
    uint32_t sizeX = 0;
    EXPECT_EQ(info->GetSizeX(&sizeX), S_OK) << "the host's own reference stays usable";
}

}  // namespace
