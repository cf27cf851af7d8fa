// The platform's messages show outside values through the hosts' one function.
#pragma once

#include "host/shown.hpp"

namespace platform {

using host::shown;

}  // namespace platform
