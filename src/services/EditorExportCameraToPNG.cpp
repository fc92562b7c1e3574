/*
 * Reads the finished frame back into a texture, encodes it as PNG and writes it to disk. The work
 * runs as a sequence because it has to wait for the end of the frame; each failure logs an error
 * and ends it without touching lastExportPath.
 */
#include "services/EditorExportCameraToPNG.h"

#include <filesystem>
#include <fstream>

#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/render/Texture2D.h"

void EditorExportCameraToPNG::ExportCameraToPNG() {
    StartSequence(Export());
}

engine::Sequence EditorExportCameraToPNG::Export() {
    co_await engine::EndOfFrame();
    const int width = useCustomResolution ? customWidth : engine::Screen::width();
    const int height = useCustomResolution ? customHeight : engine::Screen::height();
    // Covers both sources of the size, a custom one set to zero or less as well as an empty
    // screen.
    if (width <= 0 || height <= 0) {
        engine::Log::Error("Camera export of an empty size ({} by {}) skipped.", width, height);
        co_return;
    }
    engine::Texture2D texture(width, height, engine::Texture2D::Format::RGBA32, false);
    if (!texture.ReadPixels({0, 0, float(width), float(height)}, 0, 0)) {
        engine::Log::Error("Camera export failed: nothing was rendered to read back.");
        co_return;
    }
    const engine::DateTime now = engine::Clock::Get().LocalNow();
    const std::filesystem::path folder =
        std::filesystem::path(engine::Application::persistentDataPath()).parent_path();
    // The numbers are not padded and carry no year: 5 March at 09:07:02 gives
    // "ScreenCapture_5_3_9_7_2.png". A second export within the same second replaces the first.
    const std::string path =
        (folder / ("ScreenCapture_" + std::to_string(now.day) + "_" + std::to_string(now.month) + "_" +
                   std::to_string(now.hour) + "_" + std::to_string(now.minute) + "_" +
                   std::to_string(now.second) + ".png"))
            .string();
    const std::vector<uint8_t> png = texture.EncodeToPNG();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers opening and
    // writing.
    if (!file) {
        engine::Log::Error("Could not write the camera export to {}.", path);
        co_return;
    }
    lastExportPath = path;
    engine::Log::Info("Done");
}
