// Developer tool: saves the rendered frame (or a part of it at a chosen size) as
// "ScreenCapture_<day>_<month>_<hour>_<minute>_<second>.png" next to the data folder. The renderer has
// no off-screen camera targets, so SingleCamera mode reads the frame as ScreenView does.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Sequence.h"

class EditorExportCameraToPNG : public engine::Component {
public:
    enum class CaptureTypes : int32_t { ScreenView = 0, SingleCamera = 1 };

    bool useCustomResolution = false;
    int32_t customWidth = 1024;
    int32_t customHeight = 720;
    CaptureTypes captureMode = CaptureTypes::ScreenView;

    // The file the last export wrote.
    std::string lastExportPath;

    void ExportCameraToPNG();

private:
    engine::Sequence Export();
};
