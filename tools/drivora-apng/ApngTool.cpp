/*
 * Run loads the whole input into memory, opens a decoder on it and takes the composed frames in
 * order, encoding and writing each one before asking for the next. Frames already written
 * therefore stay on disk when a later one fails. Each finished file gives one line on out, and
 * failures go to err.
 */
#include "ApngTool.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/codec/ApngDecoder.h"
#include "platform/codec/PngFrameEncoder.h"

namespace apngtool {

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) {
        err << "usage: drivora-apng FILE OUTDIR\n";
        return 2;
    }
    const std::filesystem::path input = args[0], outDir = args[1];
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        err << input.string() << ": cannot be read\n";
        return 1;
    }
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    auto decoder = engine::ApngDecoder::Open(bytes);
    if (!decoder) {
        err << input.string() << ": refused: " << decoder.error() << "\n";
        return 1;
    }
    std::error_code made;
    // The error code keeps this from throwing; a directory that could not be made shows up below,
    // when the first frame cannot be written.
    std::filesystem::create_directories(outDir, made);
    const std::string name = input.filename().string();
    for (size_t k = 1; k <= decoder->frameCount(); ++k) {
        auto canvas = decoder->DecodeNext();
        if (!canvas) {
            err << input.string() << ": refused: " << canvas.error() << "\n";
            return 1;
        }
        const auto png = engine::PngFrameEncoder::Encode(decoder->width(), decoder->height(), *canvas);
        const std::filesystem::path target = outDir / engine::PngFrameEncoder::FrameFileName(name, k);
        std::ofstream file(target, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // One test covers a failed open, a failed write and bytes still in the buffer, which flush
        // forces out.
        if (!file.flush()) {
            err << target.string() << ": cannot be written\n";
            return 1;
        }
        out << target.string() << " " << decoder->frameControl(k - 1).delaySeconds << " s\n";
    }
    return 0;
}

}  // namespace apngtool
