#pragma once
// The picture: holds one graphic of any registered class, and the process-wide registry of graphic
// classes by file extension, by clipboard format and by class name (for form data).
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/Persistent.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

struct TFileFormat {
    std::wstring Extension;  // without the dot, as registered
    std::wstring Description;
    TGraphicClass GraphicClass;
};

class TPicture : public rtl::TPersistent {
public:
    TPicture() = default;
    ~TPicture() override = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The graphic held, or none.
    TGraphic* Graphic() const noexcept { return graphic_.get(); }
    // Holds a copy of Graphic (a new object of its class assigned from it); none empties the picture.
    void SetGraphic(const TGraphic* Graphic);
    // The graphic as a bitmap; a picture that holds something else is replaced by an empty bitmap.
    TBitmap& Bitmap();
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    // The class is chosen by the file's extension; EInvalidGraphic for one not registered.
    void LoadFromFile(const std::wstring& FileName);
    void SaveToFile(const std::wstring& FileName);
    // EInvalidGraphic for a format no class is registered for.
    void LoadFromClipboardFormat(uint16_t AFormat, HANDLE AData, HPALETTE APalette);
    void SaveToClipboardFormat(uint16_t& AFormat, HANDLE& AData, HPALETTE& APalette);

    void Assign(const rtl::TPersistent* Source) override;

    // Form data: one length byte, the class name (8-bit), then the graphic's own data; length 0 when empty.
    void ReadData(rtl::TStream& Stream);
    void WriteData(rtl::TStream& Stream) const;

    rtl::TNotifyEvent OnChange;

    // The registry. Extensions compare without case and without a leading dot.
    static void RegisterFileFormat(const std::wstring& AExtension, const std::wstring& ADescription,
                                   TGraphicClass AGraphicClass);
    static void RegisterClipboardFormat(uint16_t AFormat, TGraphicClass AGraphicClass);
    // Removes every file and clipboard registration of the class.
    static void UnregisterGraphicClass(TGraphicClass AClass);
    static TGraphicClass FileFormatClass(const std::wstring& AExtension);
    static TGraphicClass ClipboardFormatClass(uint16_t AFormat);
    static TGraphicClass GraphicClassByName(const std::wstring& AClassName);
    static bool SupportsClipboardFormat(uint16_t AFormat) { return ClipboardFormatClass(AFormat) != nullptr; }
    static std::vector<TFileFormat> FileFormats();

protected:
    void AssignTo(rtl::TPersistent* Dest) const override;
    virtual void Changed(rtl::TPersistent* Sender);

private:
    void Install(std::unique_ptr<TGraphic> graphic);
    std::unique_ptr<TGraphic> graphic_;
};

}  // namespace vcl
