/*
 * Turns a CityMap into the bytes of a city file and back. The Visit templates fix the field order
 * for both directions, so a Writer and a Reader cannot disagree about the layout. Encode puts a
 * header with magic, version, payload size and checksum before the payload, and Write stores the
 * result through a temporary file. Read loads a file and hands it to Decode, which checks the
 * header, walks the payload and then tests the references between items. Failures found on the way
 * come back as false with a message.
 */
#include "world/citymap/CityMapFile.h"

#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <type_traits>

// Scalars are copied in native byte order without swapping, so a big-endian build would read and
// write a different format.
static_assert(std::endian::native == std::endian::little, "the city file is little-endian");

namespace {

// 20 bytes: the magic at 0, then three 32-bit numbers, the version at 8, the payload size at 12
// and the payload checksum at 16.
constexpr size_t HeaderSize = 8 + 4 * 3;
// The longest text Reader::Text accepts, in bytes.
constexpr size_t MaxNameLength = 256;

// One description of the payload drives both directions: `Visit` walks a CityMap with an archive that
// either appends every field (Writer) or fills it in (Reader).
class Writer {
public:
    std::vector<uint8_t> bytes;

    // Section names only serve the reader's error messages and are not stored in the file.
    void Section(const char*) {}
    // Appends the raw bytes of the value, sizeof(T) of them without padding, so changing a field's
    // type in CityMap changes the file format.
    template <typename T>
    void Scalar(T& value) {
        static_assert(std::is_arithmetic_v<T>);
        const auto* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
    // Stored as one byte. The unnamed limit is there to match the reader's signature, since the
    // same Visit code calls both.
    template <typename E>
    void Enum(E& value, E /*last*/) {
        auto raw = static_cast<uint8_t>(value);
        Scalar(raw);
    }
    void Bool(bool& value) {
        uint8_t raw = value ? 1 : 0;
        Scalar(raw);
    }
    // A 32-bit byte length followed by the characters, with no terminator.
    void Text(std::string& text) {
        auto length = static_cast<uint32_t>(text.size());
        Scalar(length);
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    // Returns true so that VisitList goes on to write the elements; the reader returns false to
    // stop it.
    template <typename T>
    bool Count(std::vector<T>& list, size_t /*minElementBytes*/) {
        auto count = static_cast<uint32_t>(list.size());
        Scalar(count);
        return true;
    }
};

// Reads fields from a byte span and remembers the first problem instead of throwing. After a
// failure each scalar reads as zero and each list is skipped, so a Visit walk can run to its end
// without checks of its own, and the caller asks failed() once.
class Reader {
public:
    // The span does not own the bytes; they must outlive the reader.
    Reader(std::span<const uint8_t> data) : data_(data) {}

    bool failed() const { return !problem_.empty(); }
    const std::string& problem() const { return problem_; }
    size_t remaining() const { return data_.size() - offset_; }

    // Keeps the pointer, not a copy, so the name must stay valid as long as the reader; the
    // callers pass literals.
    void Section(const char* name) { section_ = name; }
    void Fail(const std::string& what) {
        // Only the first problem is kept, since the ones after it are mostly its consequences.
        if (problem_.empty()) problem_ = what + " in section '" + section_ + "'";
    }

    template <typename T>
    void Scalar(T& value) {
        static_assert(std::is_arithmetic_v<T>);
        // Testing failed() first keeps the offset where the first problem arose, even if enough
        // bytes remain for this field.
        if (failed() || remaining() < sizeof(T)) {
            Fail("data ends early");
            value = T{};
            return;
        }
        // memcpy, because fields are packed and a float or int may start at an unaligned offset.
        std::memcpy(&value, data_.data() + offset_, sizeof(T));
        offset_ += sizeof(T);
        if constexpr (std::is_floating_point_v<T>) {
            // Refuses NaN and infinity here, so later code such as the size check in
            // CheckReferences compares ordinary numbers.
            if (!std::isfinite(value)) {
                Fail("a number is not finite");
                value = T{};
            }
        }
    }
    // `last` is the highest valid enumerator. With Surface::Ramp, which is 5, a byte of 6 fails
    // and the value becomes the zero enumerator.
    template <typename E>
    void Enum(E& value, E last) {
        uint8_t raw = 0;
        Scalar(raw);
        if (raw > static_cast<uint8_t>(last)) Fail("an enumeration value is out of range");
        value = failed() ? E{} : static_cast<E>(raw);
    }
    void Bool(bool& value) {
        uint8_t raw = 0;
        Scalar(raw);
        if (raw > 1) Fail("a flag is neither 0 nor 1");
        value = raw == 1;
    }
    void Text(std::string& text) {
        uint32_t length = 0;
        Scalar(length);
        // On failure the text is left as it was.
        if (failed()) return;
        // Checked against the remaining bytes as well, as the assign below reads straight from the
        // buffer.
        if (length > MaxNameLength || length > remaining()) {
            Fail("a text is too long");
            return;
        }
        text.assign(reinterpret_cast<const char*>(data_.data() + offset_), length);
        offset_ += length;
    }
    // Reads a list length and sizes the list, refusing lengths the remaining bytes cannot hold (so a
    // damaged count never turns into a huge allocation).
    template <typename T>
    bool Count(std::vector<T>& list, size_t minElementBytes) {
        uint32_t count = 0;
        Scalar(count);
        if (failed()) return false;
        // For example, 1000 points of at least 12 bytes need 12000, so with 5000 bytes left the
        // list is refused. The product is formed in 64 bits so that it cannot wrap where size_t
        // has 32.
        if (static_cast<uint64_t>(count) * minElementBytes > remaining()) {
            Fail("a list is longer than the data that follows");
            return false;
        }
        list.clear();
        // Elements are created with their defaults here; VisitList then fills them in place.
        list.resize(count);
        return true;
    }

private:
    std::span<const uint8_t> data_;
    size_t offset_ = 0;
    const char* section_ = "header";
    std::string problem_;
};

template <typename Ar>
void Visit(Ar& ar, CityMap::Vec3& v) {
    ar.Scalar(v.x);
    ar.Scalar(v.y);
    ar.Scalar(v.z);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::Quat& q) {
    ar.Scalar(q.x);
    ar.Scalar(q.y);
    ar.Scalar(q.z);
    ar.Scalar(q.w);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::LaneRef& ref) {
    ar.Scalar(ref.roadId);
    ar.Scalar(ref.laneId);
}
template <typename Ar>
void Visit(Ar& ar, uint32_t& value) {
    ar.Scalar(value);
}

// minElementBytes is the least an element can take in the file, with its nested lists empty. A
// figure set too high would refuse valid files; one set too low only weakens the check. The Visit
// overloads declared further down are still found, through argument-dependent lookup on the
// archive type.
template <typename Ar, typename T>
void VisitList(Ar& ar, std::vector<T>& list, size_t minElementBytes) {
    if (!ar.Count(list, minElementBytes)) return;
    for (T& element : list) Visit(ar, element);
}

template <typename Ar>
void Visit(Ar& ar, CityMap::Lane& lane) {
    Visit(ar, lane.start);
    Visit(ar, lane.end);
    // Both control points are stored whatever controlCount says, which keeps this part of a lane
    // at a fixed size.
    Visit(ar, lane.control[0]);
    Visit(ar, lane.control[1]);
    ar.Scalar(lane.controlCount);
    ar.Bool(lane.waitForClearIntersection);
    ar.Bool(lane.dontWaitForThisLane);
    ar.Scalar(lane.length);
    // The array has a fixed length, CachedDirCount, so no count is stored; changing that constant
    // changes the format.
    for (CityMap::Quat& q : lane.cachedDir) Visit(ar, q);
    // 8 bytes is one LaneRef, two 32-bit ids.
    VisitList(ar, lane.jointLanes, 8);
    VisitList(ar, lane.startOverlappingLanes, 8);
    VisitList(ar, lane.endOverlappingLanes, 8);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::Road& road) {
    ar.Scalar(road.intersectionId);
    // A lower bound of 240 for a lane: 48 for four points, 176 for eleven quaternions of 16 and 12
    // for three empty list counts are the bulk of it. A lane with empty lists really takes 243.
    VisitList(ar, road.lanes, 48 + 4 + 176 + 12);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::RoadStrip& strip) {
    // An enumerator added after Bridge must take its place here, or the reader refuses files that
    // use it. The same goes for the other Enum calls.
    ar.Enum(strip.kind, CityMap::StripKind::Bridge);
    ar.Scalar(strip.lanesPerDirection);
    ar.Bool(strip.oneWay);
    ar.Scalar(strip.width);
    ar.Scalar(strip.roadId);
    VisitList(ar, strip.points, 12);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::Quad& quad) {
    for (CityMap::Vec3& corner : quad.corners) Visit(ar, corner);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::Junction& junction) {
    ar.Scalar(junction.roadId);
    Visit(ar, junction.centre);
    // Four corners of 12 bytes each.
    VisitList(ar, junction.pieces, 48);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::Block& block) {
    ar.Enum(block.kind, CityMap::BlockKind::UnderDeck);
    ar.Enum(block.surface, CityMap::Surface::Ramp);
    ar.Scalar(block.minX);
    ar.Scalar(block.minZ);
    ar.Scalar(block.maxX);
    ar.Scalar(block.maxZ);
    ar.Scalar(block.height);
    ar.Scalar(block.pavementWidth);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::Building& building) {
    Visit(ar, building.base);
    ar.Scalar(building.halfX);
    ar.Scalar(building.halfZ);
    ar.Scalar(building.yaw);
    ar.Scalar(building.height);
    ar.Scalar(building.style);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::WaterBody& water) {
    ar.Scalar(water.minX);
    ar.Scalar(water.minZ);
    ar.Scalar(water.maxX);
    ar.Scalar(water.maxZ);
    ar.Scalar(water.surfaceY);
    ar.Scalar(water.bottomY);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::Area& area) {
    ar.Enum(area.surface, CityMap::Surface::Ramp);
    ar.Scalar(area.minX);
    ar.Scalar(area.minZ);
    ar.Scalar(area.maxX);
    ar.Scalar(area.maxZ);
    ar.Scalar(area.height);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::Ramp& ramp) {
    Visit(ar, ramp.foot);
    ar.Scalar(ramp.yaw);
    ar.Scalar(ramp.width);
    ar.Scalar(ramp.length);
    ar.Scalar(ramp.height);
    ar.Scalar(ramp.gap);
    ar.Scalar(ramp.landingLength);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::Prop& prop) {
    ar.Enum(prop.type, CityMap::PropType::Crate);
    Visit(ar, prop.position);
    ar.Scalar(prop.yaw);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::Pillar& pillar) {
    Visit(ar, pillar.base);
    ar.Scalar(pillar.height);
    ar.Scalar(pillar.radius);
}
template <typename Ar>
void Visit(Ar& ar, CityMap::Collectable& collectable) {
    ar.Scalar(collectable.id);
    ar.Scalar(collectable.type);
    Visit(ar, collectable.position);
    Visit(ar, collectable.euler);
    ar.Scalar(collectable.rampIndex);
}

// The order of these calls is the file layout. Moving, adding or removing a field makes existing
// files unreadable, so it calls for a new FormatVersion. Each Section call names the part that a
// reader problem is reported under.
template <typename Ar>
void Visit(Ar& ar, CityMap& map) {
    ar.Section("header");
    ar.Scalar(map.mapId);
    ar.Text(map.name);
    ar.Scalar(map.seed);
    ar.Scalar(map.size);
    ar.Scalar(map.wrapMargin);
    ar.Scalar(map.groundY);
    Visit(ar, map.spawn.position);
    ar.Scalar(map.spawn.yaw);
    ar.Section("roads");
    // 8 bytes: the intersection id and an empty lane count.
    VisitList(ar, map.roads, 8);
    ar.Section("strips");
    // 15 bytes: three single-byte fields, the width, the road id and an empty point count.
    VisitList(ar, map.strips, 15);
    ar.Section("junctions");
    VisitList(ar, map.junctions, 20);
    ar.Section("blocks");
    VisitList(ar, map.blocks, 26);
    ar.Section("buildings");
    VisitList(ar, map.buildings, 29);
    ar.Section("water");
    VisitList(ar, map.water, 24);
    ar.Section("areas");
    VisitList(ar, map.areas, 21);
    ar.Section("ramps");
    VisitList(ar, map.ramps, 36);
    ar.Section("props");
    VisitList(ar, map.props, 17);
    ar.Section("pillars");
    VisitList(ar, map.pillars, 20);
    ar.Section("collectables");
    // 33 bytes: id 4, type 1, position and euler 12 each, ramp index 4.
    VisitList(ar, map.collectables, 33);
    ar.Section("navigation");
    VisitList(ar, map.navVertices, 12);
    VisitList(ar, map.navIndices, 4);
}

// Overwrites four bytes in place; the buffer must already reach at + 4.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    std::memcpy(out.data() + at, &value, 4);
}
uint32_t GetU32(std::span<const uint8_t> bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

uint32_t Checksum(std::span<const uint8_t> bytes) {
    // This call with a null buffer returns zlib's starting value, which is also the result for an
    // empty payload.
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes lengths as uInt: feed large buffers in pieces.
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t piece = std::min<size_t>(bytes.size() - at, std::numeric_limits<uInt>::max());
        crc = crc32(crc, bytes.data() + at, static_cast<uInt>(piece));
        at += piece;
    }
    return static_cast<uint32_t>(crc);
}

// Cross references and ranges that a well-formed payload can still get wrong.
std::string CheckReferences(const CityMap& map) {
    // FindLane rejects negative ids too, so a LaneRef left at its default -1 counts as a missing
    // lane.
    auto laneExists = [&](const CityMap::LaneRef& ref) { return map.FindLane(ref) != nullptr; };
    for (size_t r = 0; r < map.roads.size(); ++r) {
        const CityMap::Road& road = map.roads[r];
        for (size_t l = 0; l < road.lanes.size(); ++l) {
            const CityMap::Lane& lane = road.lanes[l];
            const std::string where = "lane " + std::to_string(l) + " of road " + std::to_string(r);
            // Lane::control has room for two points, so a larger count would lead a reader of the
            // curve past the array.
            if (lane.controlCount > 2) return where + " has more than two control points";
            for (const auto* list :
                 {&lane.jointLanes, &lane.startOverlappingLanes, &lane.endOverlappingLanes}) {
                for (const CityMap::LaneRef& ref : *list) {
                    if (!laneExists(ref)) {
                        return where + " refers to lane " + std::to_string(ref.laneId) + " of road " +
                               std::to_string(ref.roadId) + ", which does not exist";
                    }
                }
            }
        }
    }
    for (size_t i = 0; i < map.strips.size(); ++i) {
        const CityMap::RoadStrip& strip = map.strips[i];
        if (strip.points.size() < 2) return "road strip " + std::to_string(i) + " has fewer than two points";
        // -1 is allowed and means no road; with 10 roads the valid range is -1 to 9.
        if (strip.roadId < -1 || strip.roadId >= static_cast<int32_t>(map.roads.size())) {
            return "road strip " + std::to_string(i) + " carries a road that does not exist";
        }
    }
    for (size_t i = 0; i < map.junctions.size(); ++i) {
        const int32_t roadId = map.junctions[i].roadId;
        if (roadId < -1 || roadId >= static_cast<int32_t>(map.roads.size())) {
            return "junction " + std::to_string(i) + " carries a road that does not exist";
        }
    }
    for (size_t i = 0; i < map.collectables.size(); ++i) {
        const CityMap::Collectable& c = map.collectables[i];
        if (c.type > 2) return "collectable " + std::to_string(i) + " has an unknown type";
        // -1 is allowed here as well, for an item without a ramp.
        if (c.rampIndex < -1 || c.rampIndex >= static_cast<int32_t>(map.ramps.size())) {
            return "collectable " + std::to_string(i) + " refers to a ramp that does not exist";
        }
    }
    // Three indices make one triangle, so a list of 7 would leave one index over.
    if (map.navIndices.size() % 3 != 0) return "the navigation triangles are incomplete";
    for (uint32_t index : map.navIndices) {
        if (index >= map.navVertices.size()) return "a navigation triangle refers to a missing vertex";
    }
    if (map.size <= 0) return "the map size is not positive";
    // An empty string tells Decode that nothing is wrong.
    return {};
}

}  // namespace

// Map id 3 gives "map3.city".
std::string CityMapFile::FileName(int mapId) {
    return "map" + std::to_string(mapId) + ".city";
}

std::vector<uint8_t> CityMapFile::Encode(const CityMap& map) {
    Writer writer;
    // Reserves the header first, so the payload lands at its final offset; the header is filled in
    // afterwards, when size and checksum are known.
    writer.bytes.resize(HeaderSize);
    Visit(writer, const_cast<CityMap&>(map));  // the writer only reads the fields it is handed
    std::vector<uint8_t>& out = writer.bytes;
    std::memcpy(out.data(), Magic, sizeof(Magic));
    PutU32(out, 8, FormatVersion);
    PutU32(out, 12, static_cast<uint32_t>(out.size() - HeaderSize));
    // Covers the payload only, so it does not depend on the header fields around it.
    PutU32(out, 16, Checksum(std::span(out).subspan(HeaderSize)));
    // `out` is a reference to the writer's member, so without the move the whole buffer would be
    // copied.
    return std::move(out);
}

bool CityMapFile::Write(const std::string& path, const CityMap& map, std::string& error) {
    const std::vector<uint8_t> bytes = Encode(map);
    // Written beside the target and renamed over it, so a failed write leaves an existing city
    // file untouched.
    const std::string temporary = path + ".tmp";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            error = path + ": cannot be written";
            return false;
        }
    }
    std::error_code code;
    // The error_code overload reports failure through `code` instead of throwing.
    std::filesystem::rename(temporary, path, code);
    if (code) {
        error = path + ": cannot be written (" + code.message() + ")";
        return false;
    }
    return true;
}

// `name` only labels the messages. A header problem leaves `out` untouched, but a problem found
// later leaves it partly filled, so use it only when the result is true.
bool CityMapFile::Decode(std::span<const uint8_t> bytes, const std::string& name, CityMap& out,
                         std::string& error) {
    auto fail = [&](const std::string& what) {
        error = name + ": " + what;
        return false;
    };
    // Comes first because the reads at fixed offsets below, and the subtraction for `present`,
    // need a full header.
    if (bytes.size() < HeaderSize) return fail("is truncated (shorter than the file header)");
    if (std::memcmp(bytes.data(), Magic, sizeof(Magic)) != 0) return fail("is not a city file");
    const uint32_t version = GetU32(bytes, 8);
    // Only the exact version is read; there is no conversion from other ones.
    if (version != FormatVersion) {
        return fail("has format version " + std::to_string(version) + ", this build reads version " +
                    std::to_string(FormatVersion));
    }
    const uint64_t payloadSize = GetU32(bytes, 12);
    const uint64_t present = bytes.size() - HeaderSize;
    // A size mismatch is reported before the checksum is tried, so a cut-off file is called
    // truncated and not merely damaged.
    if (present < payloadSize) {
        return fail("is truncated (" + std::to_string(present) + " of " + std::to_string(payloadSize) +
                    " data bytes present)");
    }
    if (present > payloadSize)
        return fail("has " + std::to_string(present - payloadSize) + " stray bytes at the end");
    const std::span<const uint8_t> payload = bytes.subspan(HeaderSize);
    if (Checksum(payload) != GetU32(bytes, 16)) return fail("is damaged (checksum mismatch)");

    // Starts from defaults, so nothing from a map held earlier survives in `out`.
    out = CityMap{};
    Reader reader(payload);
    Visit(reader, out);
    if (reader.failed()) return fail("is damaged (" + reader.problem() + ")");
    // Leftover bytes mean the payload does not match the layout that Visit describes, even though
    // the checksum agreed.
    if (reader.remaining() != 0) return fail("is damaged (data continues past the last section)");
    // Runs last, because a lane may refer to a road that is stored after its own.
    if (const std::string problem = CheckReferences(out); !problem.empty()) {
        return fail("is damaged (" + problem + ")");
    }
    return true;
}

bool CityMapFile::Read(const std::string& path, CityMap& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be opened";
        return false;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    return Decode(bytes, path, out, error);
}
