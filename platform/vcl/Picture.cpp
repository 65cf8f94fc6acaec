/*
 * Keeps the process-wide lists of graphic classes and uses them to create, load and save the one
 * graphic a picture owns. File extensions, clipboard format numbers and streamed class names are
 * looked up in these lists from the newest registration to the oldest. A picture gets a new
 * graphic in a fixed order: the object is created and filled, Install takes ownership, then
 * Changed tells the listener. An exception while filling therefore leaves the old graphic in place
 * and sends no notification.
 */
#include "platform/vcl/Picture.h"

#include <algorithm>
#include <cwctype>
#include <utility>

namespace vcl {

namespace {

struct ClipboardEntry {
    uint16_t Format;
    TGraphicClass GraphicClass;
};

struct Registry {
    std::vector<TFileFormat> Files;
    std::vector<ClipboardEntry> Clipboard;
};

std::wstring Lower(std::wstring_view text) {
    std::wstring out(text);
    for (auto& c : out) c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

// Drops one leading dot, so ".BMP" and "bmp" both become "bmp". Registration and lookup both pass
// through here, which is why FileFormatClass can compare with a plain ==.
std::wstring NormalExtension(std::wstring_view ext) {
    if (!ext.empty() && ext.front() == L'.') ext.remove_prefix(1);
    return Lower(ext);
}

// Made on first use, so that nothing runs while the library is being loaded; the bitmap is built in.
Registry& TheRegistry() {
    static Registry registry{{{L"bmp", L"Bitmaps", TBitmap::StaticClass()}}, {{CF_BITMAP, TBitmap::StaticClass()}}};
    return registry;
}

}  // namespace

void TPicture::RegisterFileFormat(const std::wstring& AExtension, const std::wstring& ADescription,
                                  TGraphicClass AGraphicClass) {
    auto& files = TheRegistry().Files;
    // The newest registration of an extension wins.
    files.insert(files.begin(), TFileFormat{NormalExtension(AExtension), ADescription, AGraphicClass});
}

void TPicture::RegisterClipboardFormat(uint16_t AFormat, TGraphicClass AGraphicClass) {
    auto& clip = TheRegistry().Clipboard;
    // Goes in front because ClipboardFormatClass takes the first match: a class registered later
    // for CF_BITMAP overrides the built-in one.
    clip.insert(clip.begin(), ClipboardEntry{AFormat, AGraphicClass});
}

// Pictures that already hold a graphic of this class keep it; only later lookups are affected. An
// older registration that this class had hidden takes effect again.
void TPicture::UnregisterGraphicClass(TGraphicClass AClass) {
    auto& r = TheRegistry();
    std::erase_if(r.Files, [AClass](const TFileFormat& f) { return f.GraphicClass == AClass; });
    std::erase_if(r.Clipboard, [AClass](const ClipboardEntry& c) { return c.GraphicClass == AClass; });
}

TGraphicClass TPicture::FileFormatClass(const std::wstring& AExtension) {
    const std::wstring ext = NormalExtension(AExtension);
    for (const auto& f : TheRegistry().Files)
        if (f.Extension == ext) return f.GraphicClass;
    return nullptr;
}

TGraphicClass TPicture::ClipboardFormatClass(uint16_t AFormat) {
    for (const auto& c : TheRegistry().Clipboard)
        if (c.Format == AFormat) return c.GraphicClass;
    return nullptr;
}

// Finds a class only while it is registered for some extension or clipboard format, since there is
// no separate list of names. Case is ignored.
TGraphicClass TPicture::GraphicClassByName(const std::wstring& AClassName) {
    const std::wstring name = Lower(AClassName);
    const auto& r = TheRegistry();
    for (const auto& f : r.Files)
        if (Lower(f.GraphicClass->ClassName) == name) return f.GraphicClass;
    for (const auto& c : r.Clipboard)
        if (Lower(c.GraphicClass->ClassName) == name) return c.GraphicClass;
    return nullptr;
}

std::vector<TFileFormat> TPicture::FileFormats() { return TheRegistry().Files; }

// Runs as the held graphic's OnChange handler and is also called directly after a replacement. The
// listener gets the picture as sender, not the graphic.
void TPicture::Changed(rtl::TPersistent*) {
    if (OnChange) OnChange(this);
}

void TPicture::Install(std::unique_ptr<TGraphic> graphic) {
    // Hooked up only here, after the caller has filled the graphic, so that filling it does not
    // notify the picture's listener halfway.
    if (graphic) graphic->OnChange = rtl::MakeMethod<&TPicture::Changed>(this);
    graphic_ = std::move(graphic);
}

void TPicture::SetGraphic(const TGraphic* Graphic) {
    // The held graphic needs no copy of itself. A null goes on, so emptying a picture notifies
    // even when it was empty before.
    if (Graphic == graphic_.get() && Graphic) return;
    std::unique_ptr<TGraphic> copy;
    if (Graphic) {
        copy = Graphic->ClassType()->Create();
        copy->Assign(Graphic);
    }
    Install(std::move(copy));
    Changed(this);
}

TBitmap& TPicture::Bitmap() {
    // An empty picture also gets a new bitmap, so this call can replace the graphic and fire
    // OnChange.
    if (auto* bmp = dynamic_cast<TBitmap*>(graphic_.get())) return *bmp;
    Install(std::make_unique<TBitmap>());
    Changed(this);
    return static_cast<TBitmap&>(*graphic_);
}

void TPicture::LoadFromFile(const std::wstring& FileName) {
    // A dot counts only after the last separator: in "C:\v1.2\logo" the dot is at 5 and the slash
    // at 7, so the extension is empty.
    const size_t slash = FileName.find_last_of(L"\\/");
    const size_t dot = FileName.find_last_of(L'.');
    const std::wstring ext =
        dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ? L"" : FileName.substr(dot + 1);
    TGraphicClass cls = FileFormatClass(ext);
    if (!cls) throw EInvalidGraphic(L"Unknown picture file extension (." + ext + L")");
    auto graphic = cls->Create();
    graphic->LoadFromFile(FileName);
    Install(std::move(graphic));
    Changed(this);
}

void TPicture::SaveToFile(const std::wstring& FileName) {
    if (graphic_) graphic_->SaveToFile(FileName);
}

void TPicture::LoadFromClipboardFormat(uint16_t AFormat, HANDLE AData, HPALETTE APalette) {
    TGraphicClass cls = ClipboardFormatClass(AFormat);
    if (!cls) throw EInvalidGraphic(L"Unsupported clipboard format");
    auto graphic = cls->Create();
    graphic->LoadFromClipboardFormat(AFormat, AData, APalette);
    Install(std::move(graphic));
    Changed(this);
}

void TPicture::SaveToClipboardFormat(uint16_t& AFormat, HANDLE& AData, HPALETTE& APalette) {
    if (graphic_) {
        graphic_->SaveToClipboardFormat(AFormat, AData, APalette);
        return;
    }
    // An empty picture clears all three outputs, so values the caller had in them are not taken
    // for clipboard data.
    AFormat = 0;
    AData = nullptr;
    APalette = nullptr;
}

void TPicture::Assign(const rtl::TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
    } else if (auto* picture = dynamic_cast<const TPicture*>(Source)) {
        if (picture != this) SetGraphic(picture->Graphic());
    } else if (auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
        SetGraphic(graphic);
    } else {
        rtl::TPersistent::Assign(Source);
    }
}

void TPicture::AssignTo(rtl::TPersistent* Dest) const {
    // The destination is offered the graphic itself, so it only has to accept a TGraphic and need
    // not know TPicture.
    if (graphic_)
        Dest->Assign(graphic_.get());
    else
        rtl::TPersistent::AssignTo(Dest);
}

void TPicture::ReadData(rtl::TStream& Stream) {
    uint8_t length = 0;
    Stream.ReadBuffer(&length, 1);
    std::string name(length, '\0');
    if (length) Stream.ReadBuffer(name.data(), length);
    std::unique_ptr<TGraphic> graphic;
    if (length) {
        TGraphicClass cls = GraphicClassByName(rtl::Utf8ToWide(name));
        // Without the class the data cannot be skipped, so the rest of the form data would be misread.
        if (!cls) throw EInvalidGraphic(L"Unknown picture class " + rtl::Utf8ToWide(name));
        graphic = cls->Create();
        graphic->ReadData(Stream);
    }
    Install(std::move(graphic));
    Changed(this);
}

void TPicture::WriteData(rtl::TStream& Stream) const {
    if (!graphic_) {
        const uint8_t zero = 0;
        Stream.WriteBuffer(&zero, 1);
        return;
    }
    const std::string name = rtl::WideToUtf8(graphic_->ClassName());
    // Counts UTF-8 bytes, not characters, because ReadData reads that many bytes before it
    // converts the name.
    const uint8_t length = static_cast<uint8_t>(std::min<size_t>(name.size(), 255));
    Stream.WriteBuffer(&length, 1);
    Stream.WriteBuffer(name.data(), length);
    graphic_->WriteData(Stream);
}

}  // namespace vcl
