// Paths that name a descriptor the process already has: the outputs write to it as it is, and
// an input is read from it rather than reopened.
#pragma once

#include <string>

namespace platform {

// The descriptor a path such as /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N or
// /proc/self/fd/N names; -1 for any other path.
int descriptor_named(const std::string& path);

}  // namespace platform
