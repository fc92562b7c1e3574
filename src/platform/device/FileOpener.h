// Opens a local folder or file in the desktop's file manager, and puts text on the clipboard. The URL
// opener refuses file paths on purpose (links from outside must never open local files), so the
// actions the game itself decides on — the share sheet's "open the folder", the settings page — go
// through this opener instead. Tests and scripted runs replace both actions.
#pragma once

#include <functional>
#include <string>

namespace engine {

class FileOpener {
public:
    // Opens an existing local path (xdg-open, no shell). False when it does not exist or could not
    // be handed on.
    static bool OpenPath(const std::string& path);
    // Copies the text to the clipboard (SDL's, when video runs); false when there is none.
    static bool CopyToClipboard(const std::string& text);

    static void SetPathOpener(std::function<bool(const std::string&)> opener);
    static void SetClipboard(std::function<bool(const std::string&)> clipboard);
};

}  // namespace engine
