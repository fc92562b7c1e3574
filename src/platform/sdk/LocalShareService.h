// The desktop's share sheet is a desktop action, after "sdk.share.action": open_folder (default)
// opens the folder holding the shared file (the data directory for a text share), copy_path puts
// the file's path (or the shared text) on the clipboard. Either way a toast says what happened. It
// goes through engine::FileOpener, never the URL opener, which refuses local paths. The media scanner
// has nothing to do on a desktop.
#pragma once

#include "platform/sdk/ShareService.h"

namespace engine {

class LocalShareService : public ShareService {
public:
    static constexpr std::string_view ActionName = "sdk.share.action";

    bool Share(const ShareIntent& intent) override;
    void ScanMediaFile(const std::string& path) override;
};

}  // namespace engine
