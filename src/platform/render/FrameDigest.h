// A 64-bit FNV-1a digest of drawing data, fed field by field (never raw structs, so padding bytes
// never reach it): what the renderer compares to tell a frame, or a part of one, from the last.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "platform/engine/Color.h"
#include "platform/render/Texture2D.h"

namespace engine {

class FrameDigest {
public:
    void Word(uint64_t word) { value_ = (value_ ^ word) * 0x100000001b3ull; }
    void Float(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Word(bits);
    }
    void Floats(std::span<const float> values) {
        for (float f : values) Float(f);
    }
    void Pointer(const void* p) { Word(reinterpret_cast<uintptr_t>(p)); }
    void Tint(const Color& c) { Floats({&c.r, 4}); }
    void Tint32(Color32 c) {
        Word(uint64_t(c.r) | uint64_t(c.g) << 8 | uint64_t(c.b) << 16 | uint64_t(c.a) << 24);
    }
    // Which texture, and which upload of its pixels.
    void Texture(const Texture2D* texture) {
        Pointer(texture);
        if (texture) Word(texture->version());
    }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace engine
