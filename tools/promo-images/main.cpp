// drivora-promo-images OUTDIR: writes the dev server's promotion images (still and animated PNGs).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "PromotionArt.h"

// Takes the whole set already encoded in memory and writes it file by file into OUTDIR, stopping
// with status 1 at the first failure and leaving earlier files in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: drivora-promo-images OUTDIR\n", stderr);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code error;
    // This overload reports failure through `error` instead of throwing; a directory that could
    // not be made surfaces below, when the first file fails to open.
    std::filesystem::create_directories(out, error);
    for (const auto& image : promoimages::PromotionArt::Set()) {
        // Binary mode stops newline translation on Windows from altering PNG bytes.
        std::ofstream file(out / image.fileName, std::ios::binary);
        file.write(reinterpret_cast<const char*>(image.png.data()),
                   static_cast<std::streamsize>(image.png.size()));
        if (!file) {
            std::fprintf(stderr, "drivora-promo-images: cannot write %s\n", (out / image.fileName).c_str());
            return 1;
        }
        std::printf("%s %dx%d, %d frame(s), %zu bytes\n", image.fileName.c_str(), image.width, image.height,
                    image.frames, image.png.size());
    }
    return 0;
}
