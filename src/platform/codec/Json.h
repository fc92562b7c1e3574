// JSON documents from text or files without exceptions reaching the caller: a parse error comes back
// as a message with the byte position, so content and server answers can be reported and skipped.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/codec/CodecResult.h"

namespace engine::Json {

CodecResult<nlohmann::json> Parse(std::string_view text);
CodecResult<nlohmann::ordered_json> ParseOrdered(std::string_view text);
// A missing or unreadable file is an error naming the path.
CodecResult<nlohmann::json> ReadFile(const std::string& path);

}  // namespace engine::Json
