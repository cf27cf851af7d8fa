// Paths that name a descriptor of this process.
#include "platform/descriptor_name.hpp"

#include <cstdlib>

namespace platform {

// Compares the path purely as text, first with three fixed names and then with prefixes followed
// by a number, without checking that the descriptor is open.
int descriptor_named(const std::string& path) {
    if (path == "/dev/stdin") {
        return 0;
    }
    if (path == "/dev/stdout") {
        return 1;
    }
    if (path == "/dev/stderr") {
        return 2;
    }
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        const std::string p = prefix;
        // At most eight digits pass, so atoi stays within an int: "/dev/fd/07" gives 7, while
        // "/dev/fd/" and "/dev/fd/3x" fall through to -1.
        if (path.size() > p.size() && path.compare(0, p.size(), p) == 0 &&
            path.find_first_not_of("0123456789", p.size()) == std::string::npos &&
            path.size() - p.size() < 9) {
            return std::atoi(path.c_str() + p.size());
        }
    }
    return -1;
}

}  // namespace platform
