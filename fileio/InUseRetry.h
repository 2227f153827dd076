#pragma once
// A file that another program holds open (the simulator with the livery loaded, a virus scanner
// or an indexer looking at a new file) usually lets go within moments, and Windows refuses to
// replace or rename it meanwhile. Such a step is tried again for a while before it is refused.

#include <chrono>
#include <functional>

#include "FileError.h"

namespace k38::fileio {

/// How long a file in use is waited for, in all.
inline constexpr std::chrono::milliseconds kInUseWait{2000};

/// Runs `attempt` until it succeeds or fails for another reason than a file in use by another
/// program (std::errc::device_or_resource_busy), pausing 10 ms and then twice as long each
/// time, for kInUseWait in all. Returns the outcome of the last attempt.
FileError RetryWhileInUse(const std::function<FileError()>& attempt);

}  // namespace k38::fileio
