#pragma once
// A shell that records what a link would open instead of opening it.
#include <string>
#include <vector>

#include "localisation/controls/RQLinkButton.h"

class TRecordingShell : public IRQShellOpener {
public:
    void OpenDocument(const std::wstring& aTarget) override { opened.push_back(aTarget); }
    std::vector<std::wstring> opened;
};
