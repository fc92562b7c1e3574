// One line of JSON written straight into a reused buffer: keys in the order they are written, numbers
// in their shortest exact form (so equal runs give equal bytes), no allocation once the buffer has
// grown to a line's size. Commas are placed by the writer; the caller only opens and closes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class TraceLine {
public:
    // Starts a new line with its outer object open.
    void Begin();
    // Closes the outer object and ends the line with a newline.
    void End();
    const std::string& text() const { return text_; }

    // The key of the next value (inside an object).
    TraceLine& Key(std::string_view name);

    // ---- values (after Key, or as array items). Non-finite numbers are written as null.
    void Number(double value);
    void Number(float value);
    // Seconds to the microsecond, without trailing zeros ("1.25").
    void Seconds(double value);
    void Int(int64_t value);
    void Bool(bool value);
    void String(std::string_view value);
    void Null();
    void Numbers(std::span<const float> values);
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();

private:
    void Separate();

    std::string text_;
    bool needsComma_ = false;
};

}  // namespace engine
