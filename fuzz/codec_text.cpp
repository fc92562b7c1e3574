// Untrusted text through Base64, URL unescaping and the UTF-8/UTF-16 conversions: every decoder
// either fails with a message or gives what its encoder turns back into the same value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/codec/Base64.h"
#include "platform/codec/UrlEscape.h"
#include "platform/codec/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto bytes = engine::Base64::Decode(text)) {
        const auto again = engine::Base64::Decode(engine::Base64::Encode(*bytes));
        if (!again || *again != *bytes) abort();
    }
    if (const auto unescaped = engine::UrlEscape::Unescape(text)) {
        const auto again = engine::UrlEscape::Unescape(engine::UrlEscape::Escape(*unescaped));
        if (!again || *again != *unescaped) abort();
    }
    // UTF-8 that went through UTF-16 once is well formed and survives the second trip unchanged.
    const std::string clean = engine::Utf::Utf16ToUtf8(engine::Utf::Utf8ToUtf16(text));
    if (engine::Utf::Utf16ToUtf8(engine::Utf::Utf8ToUtf16(clean)) != clean) abort();
    return 0;
}
