// Key records for characters typed on a US layout.
#include "host/key_record.hpp"

namespace host {

KeyRecord key_for_char(char c) {
    if (const PcCode code = pc_code_for_char(c)) {
        return key_record(code);
    }
    return KeyRecord{static_cast<std::uint8_t>(c), 0, key_final};
}

}  // namespace host
