// Files of one flat data directory (the app's persistent data directory), addressed by plain names
// only: a name with a path separator, "." or "..", or a NUL is refused, so no caller can reach outside
// the directory whatever text it was built from. Reads are capped, writes go to a temporary file that
// is renamed over the target (a crash leaves the old file or the new one, never half of one), and a
// delete removes one exact name. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/CodecResult.h"

namespace engine {

class DataDirectoryFiles {
public:
    explicit DataDirectoryFiles(std::string directory);

    static bool IsPlainName(std::string_view name);

    const std::string& directory() const { return directory_; }
    // directory + "/" + name; empty for a name that is not plain.
    std::string PathOf(std::string_view name) const;

    // The regular files whose names start with `prefix`, sorted; empty when the directory is missing.
    std::vector<std::string> List(std::string_view prefix) const;
    bool Exists(std::string_view name) const;
    // The whole file; an error for a name that is not plain, a missing or unreadable file, or one
    // larger than maxBytes (nothing of it is read then).
    CodecResult<std::vector<uint8_t>> Read(std::string_view name, size_t maxBytes) const;
    // Creates the directory when needed. False, with the reason in `error`, when the file cannot be
    // written; the previous file of that name is then left as it was.
    bool Write(std::string_view name, std::span<const uint8_t> bytes, std::string& error) const;
    // True when the file is gone afterwards (also when it never existed).
    bool Delete(std::string_view name) const;

private:
    std::string directory_;
};

}  // namespace engine
