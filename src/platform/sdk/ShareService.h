// The platform's share sheet and media scanner: a send intent (type, subject, text, an optional file
// stream, shown through a chooser or straight to the default app), and registering a new file with
// the device's gallery.
#pragma once

#include <string>

namespace engine {

struct ShareIntent {
    std::string type;  // "text/plain" or "image/png"
    std::string subject, text;
    std::string streamPath;  // a file to attach; empty for text
    bool useChooser = false;
    std::string chooserTitle;
};

class ShareService {
public:
    virtual ~ShareService() = default;

    // False when the share could not be started.
    virtual bool Share(const ShareIntent& intent) = 0;
    virtual void ScanMediaFile(const std::string& path) = 0;

    static ShareService& Get();
    static void Install(ShareService* service);
};

}  // namespace engine
