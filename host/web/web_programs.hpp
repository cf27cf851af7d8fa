// The programs of the browser's module, which holds all of them (web/WebBuild.cmake makes the
// table); the page chooses one by the module's argv[0].
#pragma once

#include <vector>

#include "display/program.hpp"

const std::vector<const program_info*>& web_programs();
