/*
 * Builds the catalogue text from one fixed table, so the numbers share the same adverts and differ
 * only in the extra slot that 12 and 13 receive. ServedBy decides which host answers for a number,
 * and Build does not consult it, so a caller has to ask first. Host and time stamp are filled in
 * per call; nothing is kept between calls.
 */
#include "AdCatalogue.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace devserver {
namespace {

// The adurl field holds only what follows "id=" in the store link, so it can carry further query
// parameters such as "&hl=en".
struct Entry {
    const char* slotid;
    int adid;
    bool active;
    const char* adurl;
    const char* imgScheme;  // "http" or "https"
    const char* image;      // file under /uploads/adverts/, with any query
    const char* animated;   // the animated image's file, or ""
};

constexpr const char* kPlay = "https://play.google.com/store/apps/details?id=";

// The Square slot (1) and the Tall slot (2).
const Entry kEntries[] = {
    {"1a", 101, true, "com.vantic.harbourrun&hl=en", "http", "square-1.png", "square-1-anim.png"},
    {"1b", 102, true, "com.vantic.skylinestunts", "https", "square-2.png?v=3", ""},
    {"1c", 103, false, "com.vantic.quarrytrucks", "https", "square-3.png", ""},
    {"1d", 104, true, "", "https", "square-4.png", "square-2-anim.png"},
    {"1e", 105, true, "com.korvashgames.rallyx", "http", "square-3.png", ""},
    {"1f", 106, true, "com.vantic.drivora", "https", "square-1.png", ""},
    {"2a", 201, true, "com.vantic.harbourrun", "https", "tall-1.png", "tall-1-anim.png"},
    {"2b", 202, true, "com.korvashgames.rallyx", "http", "tall-2.png", ""},
    {"2c", 203, false, "com.vantic.skylinestunts", "https", "tall-1.png", ""},
    // The same slot again: one advert, the later values win.
    {"1b", 107, true, "com.vantic.skylinestunts&referrer=dev", "https", "square-2.png?v=4", ""},
};

nlohmann::json Slot(const Entry& entry, const std::string& host, int64_t updateTime) {
    // Starts at "://" so a scheme can be put in front: the still image takes the entry's own, the
    // animated one uses https.
    const std::string images = "://" + host + "/uploads/adverts/";
    // An advert link without "id=": the maker's own page for the game.
    const std::string adurl =
        entry.adurl[0] ? std::string(kPlay) + entry.adurl : "http://" + host + "/games/nightrider.html";
    return {
        {"slotid", entry.slotid},
        {"adid", entry.adid},
        {"updatetime", updateTime},
        {"active", entry.active},
        {"adurl", adurl},
        {"imgurl", std::string(entry.imgScheme) + images + entry.image},
        {"animated_imgurl", entry.animated[0] ? "https" + images + entry.animated : ""},
    };
}

}  // namespace

// Numbers such as 3, 5, 7, 9 and 10 have no host and give nullopt.
std::optional<HostRole> AdCatalogue::ServedBy(int number) {
    if (number == 4 || number == 8) return HostRole::Secondary;
    if (number == 1 || number == 2 || number == 6 || (number >= 11 && number <= 20)) return HostRole::Primary;
    return std::nullopt;
}

std::string AdCatalogue::Build(int number, const std::string& host, int64_t updateBump) {
    nlohmann::json slots = nlohmann::json::array();
    const int64_t stamp = BaseUpdateTime + updateBump;
    // Keeps the table's order, which the repeated "1b" depends on, since its later values must
    // come second.
    for (const Entry& entry : kEntries) slots.push_back(Slot(entry, host, stamp));
    if (number == 12 || number == 13) {
        // Copies the first entry and changes only its ids, giving adid 912 or 913. It is appended
        // last, so the valid slots come before it.
        nlohmann::json bad = Slot(kEntries[0], host, stamp);
        bad["slotid"] = number == 12 ? "12b" : "1ab";
        bad["adid"] = 900 + number;
        slots.push_back(bad);
    }
    return nlohmann::json{{"slots", slots}}.dump(2);
}

}  // namespace devserver
