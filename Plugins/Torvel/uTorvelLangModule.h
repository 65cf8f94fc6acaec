#pragma once
// The plug-in's language data module: holds the language manager RQWM, tells it where the
// language file lies and makes the platform's Boolean words and the crash reporter's texts follow
// the current language.
#include "localisation/language/RQWLangManager.h"
#include "platform/rtl/Persistent.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Forms.h"

class TTorvelLangModule : public vcl::TDataModule {
public:
    // Applies the module's form data: the module is named dmKvTorvelMain, RQWM is created and set up,
    // and its after-loading step asks for the language file.
    explicit TTorvelLangModule(vcl::TComponent* AOwner);

    TRQWLangManager* RQWM = nullptr;

    void RQWMLangFileNeeded(rtl::TPersistent* Sender);
    void RQWMUpdateLanguage(rtl::TPersistent* Sender);
};

// The one module while the plug-in is initialised; the plug-in class creates, frees and empties it.
extern TTorvelLangModule* TorvelLangModule;
