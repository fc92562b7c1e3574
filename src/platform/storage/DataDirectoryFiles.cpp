/*
 * Maps plain names to paths inside one directory and reads, replaces, lists and deletes whole
 * files there. PathOf is the gate: it answers an empty path for a refused name, and Exists, Read,
 * Write and Delete check for that before they touch the disk. Failures come back as results or
 * error text, not as exceptions from the file system calls.
 */
#include "platform/storage/DataDirectoryFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Takes the cause from errno, so it has to be called before close or unlink, which may overwrite
// it.
std::string Reason(std::string_view what, std::string_view path) {
    return std::string(what) + " " + std::string(path) + ": " + std::strerror(errno);
}

}  // namespace

DataDirectoryFiles::DataDirectoryFiles(std::string directory) : directory_(std::move(directory)) {}

bool DataDirectoryFiles::IsPlainName(std::string_view name) {
    // The length 3 keeps the NUL in the searched set. Measured as a C string the set would end
    // after the backslash, and a name with a NUL would pass and then be cut short by c_str().
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string DataDirectoryFiles::PathOf(std::string_view name) const {
    return IsPlainName(name) ? directory_ + "/" + std::string(name) : std::string();
}

std::vector<std::string> DataDirectoryFiles::List(std::string_view prefix) const {
    std::vector<std::string> names;
    std::error_code error;
    // A missing directory sets the error and the loop body never runs, which gives the empty list.
    for (fs::directory_iterator it(directory_, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        if (name.starts_with(prefix)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool DataDirectoryFiles::Exists(std::string_view name) const {
    const std::string path = PathOf(name);
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

CodecResult<std::vector<uint8_t>> DataDirectoryFiles::Read(std::string_view name, size_t maxBytes) const {
    const std::string path = PathOf(name);
    if (path.empty()) return CodecError{"not a plain file name: " + std::string(name)};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return CodecError{Reason("cannot open", path)};
    std::vector<uint8_t> bytes;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        CodecError error{Reason("cannot read", path)};
        ::close(fd);
        return error;
    }
    // Checked before the buffer grows, so an oversized file costs no memory; exactly maxBytes is
    // still accepted.
    if (static_cast<uint64_t>(size) > maxBytes) {
        ::close(fd);
        return CodecError{path + " holds " + std::to_string(size) + " bytes, more than the " +
                          std::to_string(maxBytes) + " allowed"};
    }
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended early; the check after the loop then refuses the partial
        // content.
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    if (done != bytes.size()) return CodecError{path + " changed size while it was read"};
    return bytes;
}

bool DataDirectoryFiles::Write(std::string_view name, std::span<const uint8_t> bytes,
                               std::string& error) const {
    const std::string path = PathOf(name);
    if (path.empty()) {
        error = "not a plain file name: " + std::string(name);
        return false;
    }
    std::error_code made;
    fs::create_directories(directory_, made);
    // In the same directory, so the rename stays within one file system; the process id keeps two
    // processes from sharing a temporary file.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Reason("cannot create", temporary);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    // Synced before the rename, or a power loss could leave the final name on data that never
    // reached the disk.
    const bool written = done == bytes.size() && ::fsync(fd) == 0;
    if (!written) error = Reason("cannot write", temporary);
    ::close(fd);
    if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
    if (written) error = Reason("cannot replace", path);
    ::unlink(temporary.c_str());
    return false;
}

bool DataDirectoryFiles::Delete(std::string_view name) const {
    const std::string path = PathOf(name);
    if (path.empty()) return false;
    // A file that was already absent counts as deleted.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace engine
