#pragma once
// The work of the exported entry, as plain C++ that raises on failure.
#include <functional>

#include "Plugins/Torvel/uIKvPlugin.h"

// Creates the plug-in, hands it to *aPlugin (the first reference) and initialises it.
// Raises when creation or Initialize fails; *aPlugin already holds the plug-in then.
void KvpInitializeV2Impl(IKvPlugin** aPlugin, const wchar_t* aRegRoot, int32_t aLanguageId, IKalVex* aKalVex,
                         const std::function<IKvPlugin*()>& aCreate);
