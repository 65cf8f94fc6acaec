#pragma once
// Image lists: images of one size, added from bitmap strips and drawn by index. The images are kept
// as 32-bit bitmaps of premultiplied alpha and drawn with the bitmaps' own blending, so an image list
// needs no library the plug-in's start would load.
#include <memory>
#include <vector>

#include "platform/rtl/Method.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

class TCustomImageList;

// A listener to an image list's changes. It leaves the list when it is destroyed; a list that goes
// first leaves its links without a sender.
class TChangeLink {
public:
    TChangeLink() = default;
    ~TChangeLink();
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;

    TCustomImageList* Sender() const noexcept { return sender_; }
    rtl::TNotifyEvent OnChange;

private:
    friend class TCustomImageList;
    TCustomImageList* sender_ = nullptr;
};

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}
    ~TCustomImageList() override;

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    void SetWidth(int Value) { SetSize(Value, height_); }
    void SetHeight(int Value) { SetSize(width_, Value); }
    // A new size empties the list. Raises EInvalidOperation for a size below 1.
    void SetSize(int AWidth, int AHeight);
    int Count() const noexcept { return static_cast<int>(images_.size()); }

    // Adds every image of a strip Width wide per image, from its top rows, and gives the index of the
    // first. A 32-bit strip with alpha (straight or premultiplied, as its alpha format says) keeps it;
    // any other is opaque. Raises EInvalidOperation when the strip is narrower or lower than one image.
    int Add(TBitmap& Image);
    void Clear();
    // Draws the image as it is (normal style, the image and not its mask, enabled), blended by its
    // alpha, with its top left at (X, Y); nothing for an index outside the list.
    void Draw(TCanvas& Canvas, int X, int Y, int Index);

    void RegisterChanges(TChangeLink* Link);
    void UnRegisterChanges(TChangeLink* Link) noexcept;
    rtl::TNotifyEvent OnChange;

protected:
    virtual void Change();

private:
    int width_ = 16;
    int height_ = 16;
    std::vector<std::unique_ptr<TBitmap>> images_;
    std::vector<TChangeLink*> links_;
};

}  // namespace vcl
