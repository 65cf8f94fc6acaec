/*
 * Carries warnings from stream elements to the picture and keeps the ordered list that owns those
 * elements. A warning from an item or a list goes through one function, which hands it to the
 * picture if there is one. List edits check their indexes first, then change the vector, then call
 * ListChanged, so an override sees the new order. Where items are freed, that comes last, after
 * they have left the vector.
 */
#include "images/gif/uVsGIFItem.h"

#include <algorithm>

#include "images/gif/uVsGIFImage.h"
#include "images/gif/uVsGIFLiveness.h"
#include "platform/rtl/SysUtils.h"

void GIFWarning(TVsGIFImage* Image, const void* Sender, TVsGIFSeverity Severity, std::wstring_view Message) {
    if (Image) {
        GIFCallOut(Image->Life(), [&] { Image->Warning(Sender, Severity, std::wstring(Message)); });
    } else if (Severity == gsError) {
        RaiseGIFError(Message);
    }
}

void TVsGIFItem::LoadFromFile(const std::wstring& Filename) {
    rtl::TFileStream stream(Filename, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    LoadFromStream(stream);
}

void TVsGIFItem::SaveToFile(const std::wstring& Filename) {
    rtl::TFileStream stream(Filename, rtl::fmCreate);
    SaveToStream(stream);
}

void TVsGIFItem::Warning(TVsGIFSeverity Severity, std::wstring_view Message) const {
    GIFWarning(FImage, this, Severity, Message);
}

void TVsGIFList::Warning(TVsGIFSeverity Severity, std::wstring_view Message) const {
    GIFWarning(GetImage(), this, Severity, Message);
}

void TVsGIFList::SaveToStream(rtl::TStream& Stream) {
    for (TVsGIFItem* item : FItems) item->SaveToStream(Stream);
}

// A duplicate returns its first index and signals no change. The search is linear, which Join
// avoids.
int TVsGIFList::Add(TVsGIFItem* Item) {
    const int at = IndexOf(Item);
    if (at >= 0) return at;
    FItems.push_back(Item);
    ListChanged();
    return Count() - 1;
}

void TVsGIFList::Join(TVsGIFItem* Item) {
    FItems.push_back(Item);
    ListChanged();
}

// While the destructor runs, FLeaving lets Remove return -1 at once for this item. The outer value
// is restored so that a nested Free leaves the enclosing item marked.
void TVsGIFList::Free(TVsGIFItem* Item) noexcept {
    TVsGIFItem* const outer = FLeaving;
    FLeaving = Item;
    delete Item;
    FLeaving = outer;
}

void TVsGIFList::Clear() noexcept {
    // Taken out first, so that each item's own Remove finds an empty list instead of scanning the rest.
    std::vector<TVsGIFItem*> items;
    items.swap(FItems);
    // Called while the removed items still exist. From the base destructor this reaches only the
    // empty base ListChanged, as the derived part is already gone.
    if (!items.empty()) ListChanged();
    for (TVsGIFItem* item : items) Free(item);
}

void TVsGIFList::Delete(int Index) {
    CheckIndex(Index, Count());
    TVsGIFItem* item = FItems[size_t(Index)];
    FItems.erase(FItems.begin() + Index);
    ListChanged();
    Free(item);
}

int TVsGIFList::Remove(TVsGIFItem* Item) noexcept {
    if (Item == FLeaving) return -1;
    const auto it = std::find(FItems.rbegin(), FItems.rend(), Item);
    if (it == FItems.rend()) return -1;
    // A reverse iterator's base lies one past its element, hence the step first: with 5 items and
    // a match at index 3, base() alone would give 4.
    const auto at = std::next(it).base();
    const int index = static_cast<int>(at - FItems.begin());
    FItems.erase(at);
    ListChanged();
    return index;
}

TVsGIFItem* TVsGIFList::Items(int Index) const {
    CheckIndex(Index, Count());
    return FItems[size_t(Index)];
}

void TVsGIFList::SetItems(int Index, TVsGIFItem* Item) {
    CheckIndex(Index, Count());
    FItems[size_t(Index)] = Item;
    ListChanged();
}

void TVsGIFList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1, Count());
    CheckIndex(Index2, Count());
    std::swap(FItems[size_t(Index1)], FItems[size_t(Index2)]);
    ListChanged();
}

int TVsGIFList::IndexOf(const TVsGIFItem* Item) const noexcept {
    const auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TVsGIFList::Insert(int Index, TVsGIFItem* Item) {
    // The limit is one above Count, so Index equal to Count appends.
    CheckIndex(Index, Count() + 1);
    FItems.insert(FItems.begin() + Index, Item);
    ListChanged();
}

void TVsGIFList::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) return;
    CheckIndex(CurIndex, Count());
    CheckIndex(NewIndex, Count());
    TVsGIFItem* item = FItems[size_t(CurIndex)];
    FItems.erase(FItems.begin() + CurIndex);
    // NewIndex is the final position, counted after the removal: moving 0 to 2 in A B C D gives B
    // C A D.
    FItems.insert(FItems.begin() + NewIndex, item);
    ListChanged();
}

void TVsGIFList::CheckIndex(int Index, int Limit) const {
    rtl::CheckListIndex(Index, Limit);
}
