// drivora-apng FILE OUTDIR: decodes an animated PNG with the game's own decoder and writes every
// composed frame as an RGBA PNG named the way the game names its frame files (FILE's name without the
// extension + "_frame_" + k + ".png", k from 1). A file the decoder refuses is reported with the
// reason and exit status 1; bad arguments give status 2.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace apngtool {

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace apngtool
