#pragma once
// The base of every element of a GIF stream, and the owning list of elements.
#include <string>
#include <vector>

#include "images/gif/uVsGIFTypes.h"
#include "platform/rtl/Persistent.h"

class TVsGIFImage;

// Sends a warning to the picture's warning operation; without a picture, only gsError warnings
// raise (as a picture without a handler does).
void GIFWarning(TVsGIFImage* Image, const void* Sender, TVsGIFSeverity Severity, std::wstring_view Message);

class TVsGIFItem : public rtl::TPersistent {
public:
    explicit TVsGIFItem(TVsGIFImage* AImage) noexcept : FImage(AImage) {}
    TVsGIFItem(const TVsGIFItem&) = delete;
    TVsGIFItem& operator=(const TVsGIFItem&) = delete;

    virtual TVsGIFVersion GetVersion() const { return gv87a; }
    virtual void SaveToStream(rtl::TStream& Stream) = 0;
    virtual void LoadFromStream(rtl::TStream& Stream) = 0;

    // The file is opened denying others write access and closed whatever happens.
    void LoadFromFile(const std::wstring& Filename);
    void SaveToFile(const std::wstring& Filename);

    TVsGIFVersion Version() const { return GetVersion(); }
    TVsGIFImage* Image() const noexcept { return FImage; }
    void Warning(TVsGIFSeverity Severity, std::wstring_view Message) const;

protected:
    TVsGIFImage* FImage;
};

// Owns its items: Delete and Clear free them, Remove and setting an entry do not.
class TVsGIFList : public rtl::TPersistent {
public:
    TVsGIFList() = default;
    ~TVsGIFList() override { Clear(); }
    TVsGIFList(const TVsGIFList&) = delete;
    TVsGIFList& operator=(const TVsGIFList&) = delete;

    virtual void Warning(TVsGIFSeverity Severity, std::wstring_view Message) const;
    virtual TVsGIFImage* GetImage() const = 0;
    // After every change of which items the list holds or of their order.
    virtual void ListChanged() noexcept {}
    virtual void SaveToStream(rtl::TStream& Stream);
    virtual void LoadFromStream(rtl::TStream& Stream) = 0;

    // An item already in the list keeps its place; the result is its index.
    int Add(TVsGIFItem* Item);
    // An item made for the list joins it at its end; it cannot be in it yet, so nothing is searched.
    void Join(TVsGIFItem* Item);
    void Clear() noexcept;
    void Delete(int Index);
    // Frees every item for which Doomed answers true, in one pass over the list.
    template <class P>
    void DeleteIf(P&& Doomed);
    // The item's former index (-1 when absent); the item is not freed. Searched from the end, where
    // items mostly leave.
    int Remove(TVsGIFItem* Item) noexcept;
    // Index errors raise the platform list's error.
    TVsGIFItem* Items(int Index) const;
    void SetItems(int Index, TVsGIFItem* Item);
    void Exchange(int Index1, int Index2);
    TVsGIFItem* First() const { return Items(0); }
    TVsGIFItem* Last() const { return Items(Count() - 1); }
    int IndexOf(const TVsGIFItem* Item) const noexcept;
    void Insert(int Index, TVsGIFItem* Item);
    void Move(int CurIndex, int NewIndex);
    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    TVsGIFImage* Image() const { return GetImage(); }

private:
    void CheckIndex(int Index, int Limit) const;
    // Frees an item already taken out of the list: its own Remove finds nothing to search for.
    void Free(TVsGIFItem* Item) noexcept;
    std::vector<TVsGIFItem*> FItems;
    TVsGIFItem* FLeaving = nullptr;
};

template <class P>
void TVsGIFList::DeleteIf(P&& Doomed) {
    std::vector<TVsGIFItem*> doomed;
    size_t kept = 0;
    for (TVsGIFItem* item : FItems) {
        if (Doomed(item))
            doomed.push_back(item);
        else
            FItems[kept++] = item;
    }
    FItems.resize(kept);
    if (!doomed.empty()) ListChanged();
    for (TVsGIFItem* item : doomed) Free(item);
}
