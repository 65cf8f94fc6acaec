#include "host/PlanFile.h"

#include <windows.h>

#include <initializer_list>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/rtl/Handles.h"

namespace kvhost {
namespace {

using nlohmann::json;

// Walks a JSON value, keeping the place for messages ("sheets[1].panes[0].angle").
class TReader {
public:
    TReader(const json& aValue, std::wstring aFile, std::string aPlace)
        : value_(aValue), file_(std::move(aFile)), place_(std::move(aPlace)) {}

    [[noreturn]] void Fail(const std::string& aExpected) const {
        throw EPlanError(file_ + L": " + rtl::Utf8ToWide(place_.empty() ? std::string("top level") : place_) +
                         L": expected " + rtl::Utf8ToWide(aExpected));
    }

    // An object holding no names but those given.
    void Object(std::initializer_list<const char*> aNames) const {
        if (!value_.is_object()) Fail("an object");
        for (const auto& [key, item] : value_.items()) {
            bool known = false;
            for (const char* name : aNames) known = known || key == name;
            if (!known) Child(key).Fail("nothing here (unknown name \"" + key + "\")");
        }
    }
    bool Has(const char* aName) const { return value_.is_object() && value_.contains(aName); }
    const json& Raw() const noexcept { return value_; }
    TReader Member(const char* aName) const {
        if (!Has(aName)) Child(aName).Fail("a value (it is missing)");
        return Child(aName);
    }

    int64_t Integer(int64_t aMin, int64_t aMax) const {
        if (!value_.is_number_integer()) Fail(Range(aMin, aMax));
        const bool fits = value_.is_number_unsigned() ? value_.get<uint64_t>() <= static_cast<uint64_t>(aMax)
                                                      : value_.get<int64_t>() >= aMin && value_.get<int64_t>() <= aMax;
        if (!fits) Fail(Range(aMin, aMax));
        return value_.get<int64_t>();
    }
    int32_t Length() const {
        return static_cast<int32_t>(Integer(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    bool Boolean() const {
        if (!value_.is_boolean()) Fail("true or false");
        return value_.get<bool>();
    }
    std::wstring Text() const {
        if (!value_.is_string()) Fail("a string");
        return rtl::Utf8ToWide(value_.get_ref<const std::string&>());
    }
    template <typename F>
    void Each(F aRead) const {
        if (!value_.is_array()) Fail("an array");
        for (size_t i = 0; i < value_.size(); ++i) aRead(TReader(value_[i], file_, place_ + "[" + std::to_string(i) + "]"));
    }

    // Optional members: the default when absent.
    int32_t LengthOr(const char* aName, int32_t aDefault) const { return Has(aName) ? Member(aName).Length() : aDefault; }
    bool BooleanOr(const char* aName, bool aDefault) const { return Has(aName) ? Member(aName).Boolean() : aDefault; }
    std::wstring TextOr(const char* aName) const { return Has(aName) ? Member(aName).Text() : std::wstring(); }

private:
    TReader Child(const std::string& aName) const {
        static const json none;
        return TReader(Has(aName.c_str()) ? value_[aName] : none, file_,
                       place_.empty() ? aName : place_ + "." + aName);
    }
    static std::string Range(int64_t aMin, int64_t aMax) {
        return "an integer from " + std::to_string(aMin) + " to " + std::to_string(aMax);
    }

    const json& value_;
    std::wstring file_;
    std::string place_;
};

TMaterialKind ReadKind(const TReader& aReader) {
    const json& aValue = aReader.Raw();
    if (aValue.is_string()) {
        const std::string& name = aValue.get_ref<const std::string&>();
        if (name == "mkUnknown") return mkUnknown;
        if (name == "mk1D") return mk1D;
        if (name == "mk2D") return mk2D;
        aReader.Fail("\"mkUnknown\", \"mk1D\", \"mk2D\" or an integer from 0 to 255");
    }
    if (!aValue.is_number_integer()) aReader.Fail("\"mkUnknown\", \"mk1D\", \"mk2D\" or an integer from 0 to 255");
    return static_cast<TMaterialKind>(aReader.Integer(0, 255));
}

TPlanSheet ReadSheet(const TReader& r) {
    r.Object({"width", "height", "margins", "material", "transform", "panes", "wastes", "cuts"});
    TPlanSheet sheet;
    sheet.X = r.Member("width").Length();
    sheet.Y = r.Member("height").Length();
    if (r.Has("margins")) {
        TReader m = r.Member("margins");
        m.Object({"left", "bottom", "right", "top"});
        sheet.MarginLeft = m.LengthOr("left", 0);
        sheet.MarginBottom = m.LengthOr("bottom", 0);
        sheet.MarginRight = m.LengthOr("right", 0);
        sheet.MarginTop = m.LengthOr("top", 0);
    }
    {
        TReader m = r.Member("material");
        m.Object({"name", "kind", "thickness", "device"});
        sheet.Material.Name = m.Member("name").Text();
        sheet.Material.Kind = ReadKind(m.Member("kind"));
        sheet.Material.Thickness = m.Member("thickness").Length();
        if (m.Has("device")) sheet.Material.Device = m.Member("device").Text();
    }
    if (r.Has("transform")) {
        TReader t = r.Member("transform");
        t.Object({"mirrorX", "mirrorY", "offsetX", "offsetY"});
        sheet.Transform.MirrorX = t.BooleanOr("mirrorX", false);
        sheet.Transform.MirrorY = t.BooleanOr("mirrorY", false);
        sheet.Transform.OffsetX = t.LengthOr("offsetX", 0);
        sheet.Transform.OffsetY = t.LengthOr("offsetY", 0);
    }
    r.Member("panes").Each([&](const TReader& p) {
        p.Object({"width", "height", "mark", "name", "order", "x", "y", "angle"});
        TPlanPane pane;
        pane.Width = p.Member("width").Length();
        pane.Height = p.Member("height").Length();
        pane.Mark = p.TextOr("mark");
        pane.Name = p.Member("name").Text();
        pane.Order = p.TextOr("order");
        pane.X = p.Member("x").Length();
        pane.Y = p.Member("y").Length();
        pane.Angle = p.Has("angle") ? static_cast<uint16_t>(p.Member("angle").Integer(0, 65535)) : 0;
        sheet.Panes.push_back(std::move(pane));
    });
    if (r.Has("wastes"))
        r.Member("wastes").Each([&](const TReader& w) {
            w.Object({"x", "y", "width", "height", "name"});
            sheet.Wastes.push_back({w.Member("x").Length(), w.Member("y").Length(), w.Member("width").Length(),
                                    w.Member("height").Length(), w.TextOr("name")});
        });
    if (r.Has("cuts"))
        r.Member("cuts").Each([&](const TReader& c) {
            c.Object({"curved", "x1", "y1", "x2", "y2"});
            sheet.Cuts.push_back({c.BooleanOr("curved", false), c.Member("x1").Length(), c.Member("y1").Length(),
                                  c.Member("x2").Length(), c.Member("y2").Length()});
        });
    return sheet;
}

// Where the parser gave up: the byte after the token it was reading, and that token.
class TParseFailure : public nlohmann::json_sax<json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t aPosition, const std::string& aToken, const json::exception& aError) override {
        Position = aPosition;
        Token = aToken;
        Message = aError.what();
        Overflow = aError.id == kNumberOverflow;
        return false;
    }

    static constexpr int kNumberOverflow = 406;
    std::size_t Position = 0;
    std::string Token;
    std::string Message;
    bool Overflow = false;
};

[[noreturn]] void FailJson(const std::wstring& aName, std::size_t aByte, std::string_view aWhat) {
    throw EPlanError(aName + L": not valid JSON at byte " + std::to_wstring(aByte) + L": " + rtl::Utf8ToWide(aWhat));
}

// The parser refuses a number that no double can hold without naming its place or what belongs
// there. Every number of a plan is an integer, so each such number is read as a fraction of the
// same length instead (0.000...), which fits and which no member accepts: the reader then refuses
// it where it stands, as it refuses 1.5.
json ParseWithoutOverflow(std::string_view aJson, const std::wstring& aName) {
    // Each one costs a parse; past a few the file is refused at the first.
    constexpr int kMaxOverflows = 64;
    std::string text(aJson);
    for (int overflows = 0;; ++overflows) {
        TParseFailure failure;
        if (json::sax_parse(text.begin(), text.end(), &failure)) break;
        const size_t length = failure.Token.size();
        if (!failure.Overflow || overflows == kMaxOverflows || length < 3 || failure.Position < length ||
            text.compare(failure.Position - length, length, failure.Token) != 0)
            FailJson(aName, failure.Position, failure.Message);
        text.replace(failure.Position - length, length, "0." + std::string(length - 2, '0'));
    }
    return json::parse(text);
}

}  // namespace

TPlan ParsePlan(std::string_view aJson, const std::wstring& aName) {
    json document;
    bool overflowed = false;
    try {
        document = json::parse(aJson.begin(), aJson.end());
    } catch (const json::parse_error& e) {
        FailJson(aName, e.byte, e.what());
    } catch (const json::out_of_range&) {
        document = ParseWithoutOverflow(aJson, aName);
        overflowed = true;
    } catch (const json::exception& e) {
        throw EPlanError(aName + L": not valid JSON: " + rtl::Utf8ToWide(e.what()));
    }
    TReader root(document, aName, "");
    root.Object({"useOrders", "sheets"});
    TPlan plan;
    plan.UseOrders = root.BooleanOr("useOrders", false);
    root.Member("sheets").Each([&](const TReader& s) { plan.Sheets.push_back(ReadSheet(s)); });
    if (overflowed) throw EPlanError(aName + L": expected numbers that fit (one of them is out of range)");
    return plan;
}

TPlan ReadPlanFile(const std::wstring& aFileName) {
    rtl::UniqueFile file(CreateFileW(aFileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw EPlanError(aFileName + L": cannot be opened (" + rtl::SysErrorMessage(GetLastError()) + L")");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > (256 << 20))
        throw EPlanError(aFileName + L": cannot be read (too large or unreadable)");
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        throw EPlanError(aFileName + L": cannot be read (" + rtl::SysErrorMessage(GetLastError()) + L")");
    return ParsePlan(bytes, aFileName);
}

}  // namespace kvhost
