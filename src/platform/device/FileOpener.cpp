/*
 * Checks a path before passing it on and copies text, using a replacement function where one is
 * set and the desktop's own means otherwise.
 */
#include "platform/device/FileOpener.h"

#include <SDL.h>
#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/engine/XdgOpen.h"

namespace engine {

namespace {

// A local static is built on first use, so an opener can be set even during static initialisation.
std::function<bool(const std::string&)>& PathOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

std::function<bool(const std::string&)>& Clipboard() {
    static std::function<bool(const std::string&)> clipboard;
    return clipboard;
}

}  // namespace

bool FileOpener::OpenPath(const std::string& path) {
    std::error_code error;
    // The error_code form does not throw; a failed lookup counts as missing. Replacement openers
    // also get only paths that passed this check.
    if (path.empty() || !std::filesystem::exists(path, error)) {
        Log::Warning("Cannot open \"{}\": there is no such file or folder.", path);
        return false;
    }
    return PathOpener() ? PathOpener()(path) : XdgOpen(path);
}

bool FileOpener::CopyToClipboard(const std::string& text) {
    if (Clipboard()) return Clipboard()(text);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

// An empty function restores XdgOpen.
void FileOpener::SetPathOpener(std::function<bool(const std::string&)> opener) {
    PathOpener() = std::move(opener);
}

void FileOpener::SetClipboard(std::function<bool(const std::string&)> clipboard) {
    Clipboard() = std::move(clipboard);
}

}  // namespace engine
