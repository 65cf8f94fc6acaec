#pragma once
// A plug-in library loaded into this process, and its entry.
#include <memory>
#include <string>

#include "Plugins/Torvel/uIKvPlugin.h"
#include "host/EntryGuard.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/Interfaced.h"
#include "platform/rtl/SysUtils.h"

namespace kvhost {

// Loading, resolving or initialising a plug-in failed.
class EPluginError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// The entry raised its error; the plug-in it created (if any) comes along.
class EPluginInitError : public EPluginError {
public:
    EPluginInitError(TEntryFailure aFailure, rtl::IntfPtr<IKvPlugin> aPlugin);
    const TEntryFailure& Failure() const noexcept { return failure_; }
    const rtl::IntfPtr<IKvPlugin>& Plugin() const noexcept { return plugin_; }

private:
    TEntryFailure failure_;
    rtl::IntfPtr<IKvPlugin> plugin_;
};

class TPluginLibrary {
public:
    // Loads aPath and resolves KvpInitializeV2; raises EPluginError naming the file otherwise.
    explicit TPluginLibrary(const std::wstring& aPath);

    // Calls the entry as the host does. Raises EPluginInitError when the entry fails.
    rtl::IntfPtr<IKvPlugin> Initialize(const std::wstring& aRegRoot, int32_t aLanguageId, IKalVex* aKalVex);

    const std::wstring& Path() const noexcept { return path_; }
    HMODULE Handle() const noexcept { return module_.Get(); }

private:
    std::wstring path_;
    rtl::UniqueModule module_;
    TKvpInitializeV2 entry_ = nullptr;
};

}  // namespace kvhost
