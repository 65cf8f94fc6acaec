#pragma once
// Closes the message boxes that the watching thread shows as soon as they appear, after reading
// their title and text, so that an unattended run never waits on a box.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace kvhost {

struct TSeenBox {
    std::wstring Title;
    std::wstring Text;
    UINT Style = 0;   // icon bits as far as they can be told from the dialog (0 when unknown)
    int Tag = -1;     // what the tag source said while the box was up
};

// Watches the thread that creates it, until it is destroyed there.
class TMessageBoxWatcher {
public:
    // aTag is asked, while a box is up, what the box belongs to.
    explicit TMessageBoxWatcher(std::function<int()> aTag = {});
    ~TMessageBoxWatcher();
    TMessageBoxWatcher(const TMessageBoxWatcher&) = delete;
    TMessageBoxWatcher& operator=(const TMessageBoxWatcher&) = delete;

    // The boxes closed so far, in order; Take() also forgets them.
    std::vector<TSeenBox> Seen() const { return seen_; }
    std::vector<TSeenBox> Take();

private:
    static LRESULT CALLBACK OnWindowEvent(int aCode, WPARAM aWParam, LPARAM aLParam);
    void Answer(HWND aBox);

    std::function<int()> tag_;
    std::vector<TSeenBox> seen_;
    std::vector<HWND> answered_;  // boxes answered that may still be closing
    TMessageBoxWatcher* outer_;   // a watcher of the same thread that this one stands in for
    HHOOK hook_ = nullptr;
};

}  // namespace kvhost
