/*
 * Turns the catalogue into a flat byte sequence and back. Write emits the layout tag, then each
 * slot followed by its adverts; Read consumes the same fields in the same order and widths, since
 * the bytes carry no field names. Reader remembers the first failed read and yields zeros or empty
 * texts from then on, so Read can test for failure once at the end. Any change to one side must be
 * made to the other.
 */
#include "promo/IASAdvertDataCodec.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

// Nothing else in the bytes identifies the layout, so a change of field order, width or meaning
// needs a new tag.
constexpr std::string_view LayoutTag = "drivora-ias-catalogue-1";

class Writer {
public:
    std::vector<uint8_t> bytes;
    template <typename T>
    void Number(T value) {
        // Lowest byte first, whatever the machine's byte order. T alone sets the width, so callers
        // cast sizes to a fixed type; an int32_t of -1 becomes four 0xFF bytes.
        for (size_t k = 0; k < sizeof(T); ++k)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * k)));
    }
    void Text(std::string_view text) {
        Number(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }
    template <typename T>
    T Number() {
        if (!Has(sizeof(T))) return T{};
        uint64_t value = 0;
        for (size_t k = 0; k < sizeof(T); ++k) value |= uint64_t{bytes_[at_++]} << (8 * k);
        return static_cast<T>(value);
    }
    std::string Text() {
        const uint32_t size = Number<uint32_t>();
        if (!Has(size)) return {};
        std::string text(reinterpret_cast<const char*>(&bytes_[at_]), size);
        at_ += size;
        return text;
    }
    // A count of records of at least minBytes each, refused when the data cannot hold them.
    uint32_t Count(size_t minBytes) {
        const uint32_t count = Number<uint32_t>();
        // Checked before the caller resizes a vector, so a corrupt count cannot cause a huge
        // allocation: 1000 slots are accepted only if at least 16,000 bytes remain.
        return Has(size_t{count} * minBytes) ? count : 0;
    }

private:
    bool Has(size_t size) {
        // at_ never passes the end, so the subtraction cannot wrap, whereas at_ + size could. A
        // failure is permanent, even if a later, smaller read would fit.
        if (ok_ && bytes_.size() - at_ >= size) return true;
        ok_ = false;
        return false;
    }
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// The size of an advert whose four texts are empty, each leaving only its 4-byte length: 43 bytes
// in total. Too large a value here would refuse valid data, so it must follow the field list.
constexpr size_t MinAdvertBytes = 4 + 2 + 4 + 1 + 8 + 8 + 4 * 3 + 4;
constexpr size_t MinSlotBytes = 4 * 4;

}  // namespace

std::vector<uint8_t> IASAdvertDataCodec::Write(const AdJsonFileData& data) {
    Writer out;
    out.Text(LayoutTag);
    out.Number(static_cast<uint32_t>(data.slotInts.size()));
    for (const AdSlotData& slot : data.slotInts) {
        out.Number(slot.slotInt);
        out.Number(slot.lastSlotId);
        out.Number(slot.lastBackscreenId);
        out.Number(static_cast<uint32_t>(slot.advert.size()));
        for (const AdData& ad : slot.advert) {
            out.Number(ad.adUniqueId);
            out.Number(static_cast<uint16_t>(ad.slotChar));
            out.Text(ad.fileName);
            const bool flags[] = {
                ad.hasAnimatedImage, ad.isTextureFileCached, ad.isTextureReady, ad.isInstalled, ad.isSelf,
                ad.isActive,         ad.isDownloading};
            uint8_t bits = 0;
            // The position in the array is the bit number: hasAnimatedImage (bit 0) and isActive
            // (bit 5) together give 33. Read lists the flags in the same order.
            for (size_t k = 0; k < std::size(flags); ++k) bits |= static_cast<uint8_t>(flags[k] << k);
            out.Number(bits);
            out.Number(ad.lastUpdated);
            out.Number(ad.newUpdateTime);
            out.Text(ad.imgUrl);
            out.Text(ad.adUrl);
            out.Text(ad.packageName);
            out.Number(ad.adTextureId);
        }
    }
    return out.bytes;
}

engine::CodecResult<AdJsonFileData> IASAdvertDataCodec::Read(std::span<const uint8_t> bytes) {
    Reader in(bytes);
    if (in.Text() != LayoutTag || !in.ok())
        return engine::CodecError{"not a stored catalogue of this layout"};
    AdJsonFileData data;
    data.slotInts.resize(in.Count(MinSlotBytes));
    for (AdSlotData& slot : data.slotInts) {
        slot.slotInt = in.Number<int32_t>();
        slot.lastSlotId = in.Number<int32_t>();
        slot.lastBackscreenId = in.Number<int32_t>();
        slot.advert.resize(in.Count(MinAdvertBytes));
        for (AdData& ad : slot.advert) {
            ad.adUniqueId = in.Number<int32_t>();
            ad.slotChar = static_cast<char16_t>(in.Number<uint16_t>());
            ad.fileName = in.Text();
            const uint8_t bits = in.Number<uint8_t>();
            bool* flags[] = {&ad.hasAnimatedImage, &ad.isTextureFileCached,
                             &ad.isTextureReady,   &ad.isInstalled,
                             &ad.isSelf,           &ad.isActive,
                             &ad.isDownloading};
            for (size_t k = 0; k < std::size(flags); ++k) *flags[k] = (bits >> k) & 1;
            ad.lastUpdated = in.Number<int64_t>();
            ad.newUpdateTime = in.Number<int64_t>();
            ad.imgUrl = in.Text();
            ad.adUrl = in.Text();
            ad.packageName = in.Text();
            ad.adTextureId = in.Number<int32_t>();
        }
    }
    // Leftover bytes are refused as well as missing ones. Until this check passes, data may hold
    // defaults from failed reads, so none of it is returned.
    if (!in.ok() || !in.atEnd())
        return engine::CodecError{"the stored catalogue is cut short or has bytes of another layout"};
    return data;
}
