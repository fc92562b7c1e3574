// Untrusted stored texts through every layer of the save-record reader (URL unescaping, UTF-8, the
// XOR pass, Base64, the object graph, the record mapping); whatever decodes encodes again, and that
// text decodes and encodes to itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/AnalyticsStore.h"
#include "core/SettingsStore.h"
#include "core/StoredRecordCodec.h"

namespace {

// Compared as texts, so that a record holding NaN still counts as equal to itself.
template <typename Record>
void RoundTrip(StoredRecordCodec& codec, std::string_view text) {
    const auto decoded = codec.DecodeText<Record>(text);
    if (!decoded || !decoded->has_value()) return;
    const auto encoded = codec.EncodeText(**decoded);
    if (!encoded) abort();
    const auto again = codec.DecodeText<Record>(*encoded);
    if (!again || !again->has_value()) abort();
    const auto reencoded = codec.EncodeText(**again);
    if (!reencoded || *reencoded != *encoded) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static StoredRecordCodec codec = std::move(*StoredRecordCodec::Create("Kq7#mZ2!pX9&vR"));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RoundTrip<SettingsStore>(codec, text);
    RoundTrip<AnalyticsStore>(codec, text);
    return 0;
}
