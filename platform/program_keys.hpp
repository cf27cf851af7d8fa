// The running program's keys for the window's key help (F1): each key and
// what it does, in pairs, ended by a null. add_vga_program makes it for each
// program's executable from the KEYS table of the program's manual.txt, so
// the manual page and the window say the same.
#pragma once

extern const char* const program_keys[];
