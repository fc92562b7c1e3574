// A rider of the catalogue: the template the rider model is built from. Only the catalogue facts are
// here so far; the rider's build data joins them with the rider itself.
#pragma once

#include <string>

struct RiderConfig {
    std::string riderName;
    float riderPrice = 0;  // credits
};
