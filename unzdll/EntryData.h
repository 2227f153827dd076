#pragma once
// One entry's data, from the engine into its new file: each block is checked against the size
// the directory declares (so a lying entry cannot write more than the free-space check counted)
// and reported as progress.

#include <cstdint>
#include <string>

#include "Callbacks.h"
#include "OutputFile.h"

struct archive;

namespace k38::unz {

/// Decompresses the entry the reader `a` stands at into `out`. An empty result means complete
/// and verified (the engine checks the CRC or authentication code with the last block);
/// otherwise it says why, as a clause, and `inData` tells whether the engine itself failed on
/// the data (decompression, CRC, authentication code) rather than the disk or the sizes.
/// `entry` is the entry as shown in progress calls.
std::string CopyEntryData(struct archive* a, std::uint64_t declaredSize, OutputFile& out,
                          Callbacks& cb, const std::string& entry, bool& inData);

}  // namespace k38::unz
