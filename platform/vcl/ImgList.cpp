#include "platform/vcl/ImgList.h"

#include <algorithm>
#include <cstdint>

namespace vcl {

TChangeLink::~TChangeLink() {
    if (sender_) sender_->UnRegisterChanges(this);
}

TCustomImageList::~TCustomImageList() {
    for (TChangeLink* link : links_) link->sender_ = nullptr;
}

void TCustomImageList::SetSize(int AWidth, int AHeight) {
    if (AWidth == width_ && AHeight == height_) return;
    if (AWidth < 1 || AHeight < 1) throw rtl::EInvalidOperation(L"Invalid image size");
    width_ = AWidth;
    height_ = AHeight;
    images_.clear();
    Change();
}

namespace {

uint32_t Premultiplied(uint32_t pixel) noexcept {
    const uint32_t a = pixel >> 24;
    auto channel = [&](int shift) { return (((pixel >> shift) & 0xFF) * a + 127) / 255 << shift; };
    return a << 24 | channel(16) | channel(8) | channel(0);
}

}  // namespace

int TCustomImageList::Add(TBitmap& Image) {
    if (Image.Width() < width_ || Image.Height() < height_) throw rtl::EInvalidOperation(L"Invalid image size");
    // Pixels of other formats carry no alpha: they are read as 32 bits and made opaque.
    const TAlphaFormat alpha = Image.PixelFormat() == pf32bit ? Image.AlphaFormat() : afIgnored;
    TBitmap converted;
    TBitmap* strip = &Image;
    if (Image.PixelFormat() != pf32bit) {
        converted.Assign(&Image);
        converted.SetPixelFormat(pf32bit);
        strip = &converted;
    }
    std::vector<std::unique_ptr<TBitmap>> added;
    for (int left = 0; left + width_ <= strip->Width(); left += width_) {
        auto image = std::make_unique<TBitmap>();
        image->SetPixelFormat(pf32bit);
        image->SetSize(width_, height_);
        image->SetAlphaFormat(afPremultiplied);
        for (int y = 0; y < height_; ++y) {
            const auto* from = static_cast<const uint32_t*>(strip->ScanLine(y)) + left;
            auto* to = static_cast<uint32_t*>(image->ScanLine(y));
            for (int x = 0; x < width_; ++x)
                to[x] = alpha == afIgnored ? from[x] | 0xFF000000u
                        : alpha == afDefined ? Premultiplied(from[x])
                                             : from[x];
        }
        added.push_back(std::move(image));
    }
    const int first = Count();
    images_.insert(images_.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    Change();
    return first;
}

void TCustomImageList::Clear() {
    if (images_.empty()) return;
    images_.clear();
    Change();
}

void TCustomImageList::Draw(TCanvas& Canvas, int X, int Y, int Index) {
    if (Index < 0 || Index >= Count()) return;
    Canvas.Draw(X, Y, *images_[static_cast<size_t>(Index)]);
}

void TCustomImageList::RegisterChanges(TChangeLink* Link) {
    if (!Link || Link->sender_ == this) return;
    if (Link->sender_) Link->sender_->UnRegisterChanges(Link);
    links_.push_back(Link);
    Link->sender_ = this;
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Link) noexcept {
    auto it = std::find(links_.begin(), links_.end(), Link);
    if (it == links_.end()) return;
    links_.erase(it);
    Link->sender_ = nullptr;
}

void TCustomImageList::Change() {
    if (OnChange) OnChange(this);
    // A listener may leave (or free another) while it is told.
    for (size_t i = 0; i < links_.size(); ++i)
        if (links_[i]->OnChange) links_[i]->OnChange(this);
}

}  // namespace vcl
