// The cross-promotion catalogues the dev server serves as "/ad/" + number + ".json": numbers 1, 2, 6
// and 11-20 from the primary host, 4 and 8 from the secondary one. Each lists the Square slot
// (1a-1f) and the Tall slot (2a-2c) with images under "/uploads/adverts/" on the host that serves
// the catalogue, written with its live port. The entries cover the cases a reader must handle:
// "http://" image and advert links, advert links with and without "id=", an image address with a
// query, inactive adverts, an advert for the game itself, still images with and without
// power-of-two sides, animated images, and a second entry for "1b" whose values win. Catalogue 12
// ends with the slot id "12b" (no such slot) and 13 with "1ab" (two letters); both stop a merge there.
#pragma once

#include <optional>
#include <string>

namespace devserver {

enum class HostRole { Primary, Secondary, Time };

class AdCatalogue {
public:
    // Which host serves catalogue `number`; nullopt for numbers that do not exist.
    static std::optional<HostRole> ServedBy(int number);
    // The JSON text. `host` is "name:port" of the serving host; every "updatetime" is the base
    // stamp plus `updateBump`.
    static std::string Build(int number, const std::string& host, int64_t updateBump);

    static constexpr int64_t BaseUpdateTime = 1735689600;  // 2025-01-01
};

}  // namespace devserver
