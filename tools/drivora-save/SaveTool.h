// drivora-save: reads and writes the game's stored save records, so that players and maintainers
// can inspect progress and recover it from a damaged or unreadable store.
//
//   drivora-save decode [--raw] [--key KEY] [--type settings|analytics] TEXT|-
//       a stored text (or, with --raw, the Base64 of a record's object graph) -> the record as JSON
//   drivora-save encode [--raw] [--key KEY] [--type settings|analytics] FILE|-
//       a record as JSON -> its stored text (or, with --raw, the Base64 of its object graph)
//   drivora-save show [--key KEY] [--type settings|analytics] [STORE]
//       both records straight from a preference store file (the game's own by default)
//
// "-" reads standard input. Without --type the record type is recognised from the input. The key
// defaults to the game's save.encryption_key setting. Inputs are capped at the longest stored text the
// game reads (StoredRecordCodec::MaxTextBytes), and encode refuses records the game would refuse to
// read. Bad input (too long, a directory, unreadable, undecodable) ends with a message and exit code 1,
// a bad command line with the usage and exit code 2.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace savetool {

int Run(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace savetool
