/*
 * Wraps the nlohmann parser so that its exceptions become failed results. Both parse functions
 * share one template, and ReadFile loads a file whole and sends its text through Parse.
 */
#include "platform/codec/Json.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace engine::Json {
namespace {

template <typename Document>
CodecResult<Document> ParseAs(std::string_view text) {
    try {
        return Document::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        return CodecError{error.what()};
    }
}

}  // namespace

CodecResult<nlohmann::json> Parse(std::string_view text) {
    return ParseAs<nlohmann::json>(text);
}

// Keeps object keys in the order of the text, where the plain document type sorts them.
CodecResult<nlohmann::ordered_json> ParseOrdered(std::string_view text) {
    return ParseAs<nlohmann::ordered_json>(text);
}

CodecResult<nlohmann::json> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return CodecError{fmt::format("cannot open {}: {}", path, std::strerror(errno))};
    std::ostringstream text;
    // An empty file sets the fail state on `text`, not on `file`, and then fails as a parse error.
    text << file.rdbuf();
    if (file.bad()) return CodecError{fmt::format("cannot read {}", path)};
    auto parsed = Parse(text.str());
    if (!parsed) return CodecError{fmt::format("{}: {}", path, parsed.error())};
    return parsed;
}

}  // namespace engine::Json
