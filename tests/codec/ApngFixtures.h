// The animated PNG fixtures (tests/codec/fixtures/apng): each folder holds anim.png and the reference
// frames frame1.png ... frameN.png. Paths are relative to the source tree, where the tests run.
#pragma once

#include <cstddef>
#include <string>

struct ApngFixture {
    const char* folder;
    size_t frames;
    float delay;  // seconds, the same for every frame

    std::string Dir() const { return std::string("tests/codec/fixtures/apng/") + folder + "/"; }
};

inline constexpr ApngFixture ApngFixtures[] = {{"a", 8, 0.1f}, {"b", 6, 0.15f}};
