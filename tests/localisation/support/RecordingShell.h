#pragma once
// A shell that records what a link would open, and over which window, instead of opening it.
#include <string>
#include <vector>

#include "localisation/controls/RQLinkButton.h"

class TRecordingShell : public IRQShellOpener {
public:
    void OpenDocument(HWND aOwner, const std::wstring& aTarget) override {
        opened.push_back(aTarget);
        owners.push_back(aOwner);
    }
    std::vector<std::wstring> opened;
    std::vector<HWND> owners;
};
