// Readable key records in test failures.
#pragma once

#include <cstdio>
#include <ostream>

#include "host/key_record.hpp"

namespace host {

inline void PrintTo(const KeyRecord& key, std::ostream* os) {
    char text[48];
    std::snprintf(text, sizeof text, "{ch %02Xh, scan %02Xh, status %02Xh}", key.ch, key.scan,
                  key.status);
    *os << text;
}

}  // namespace host
