// A bash completion script made from a program's --help: every option, the choices of an option
// whose value is a|b|c, file names for FILE, FILE.ext and DIR values, and the key-script words
// for SCRIPT (completed as the last word of the script typed so far).
#pragma once

#include <string>

#include "packaging/help_text.hpp"

namespace packaging {

std::string bash_completion(const HelpText& help);

}  // namespace packaging
