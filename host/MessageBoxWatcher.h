#pragma once
// Finds message boxes that this process shows, reads their title and text and presses OK,
// so that an unattended run never hangs on a box.
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvhost {

struct TSeenBox {
    std::wstring Title;
    std::wstring Text;
    UINT Style = 0;   // icon bits as far as they can be told from the dialog (0 when unknown)
    int Tag = -1;     // what the tag source said while the box was up
};

class TMessageBoxWatcher {
public:
    // aTag is asked, while a box is up, what the box belongs to (the shower waits in the box then).
    explicit TMessageBoxWatcher(std::function<int()> aTag = {});
    ~TMessageBoxWatcher();
    TMessageBoxWatcher(const TMessageBoxWatcher&) = delete;
    TMessageBoxWatcher& operator=(const TMessageBoxWatcher&) = delete;

    // The boxes closed so far, in order; Take() also forgets them.
    std::vector<TSeenBox> Seen() const;
    std::vector<TSeenBox> Take();

private:
    void Run();
    std::function<int()> tag_;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<TSeenBox> seen_;
    std::vector<HWND> handled_;
    std::thread thread_;
};

}
