// help_pages: a program's manual page and bash completion, made from its own --help.
//
//   help_pages man PROGRAM EXTRAS.txt VERSION DATE OUT.6[.gz]
//   help_pages completion PROGRAM OUT
//
// PROGRAM is run with --help; EXTRAS.txt holds what the page says beyond --help (see
// man_page.hpp). An OUT ending in .gz is written gzip-compressed, with no name or time in the
// header, so the same inputs give the same bytes. Any problem ends the tool with one line on
// stderr and exit status 1, and leaves no output file.

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "packaging/bash_completion.hpp"
#include "packaging/help_text.hpp"
#include "packaging/man_page.hpp"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "help_pages: %s\n", message.c_str());
    return 1;
}

bool run_help(const std::string& program, std::string* text) {
    std::string quoted = "'";
    for (const char c : program) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    quoted += "' --help";
    FILE* pipe = popen(quoted.c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text->append(buffer, n);
    }
    return pclose(pipe) == 0;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool write_file(const std::string& path, const std::string& text) {
    if (ends_with(path, ".gz")) {
        gzFile out = gzopen(path.c_str(), "wb9");
        if (out == nullptr) {
            return false;
        }
        const bool wrote = gzwrite(out, text.data(), static_cast<unsigned>(text.size())) ==
                           static_cast<int>(text.size());
        if (gzclose(out) != Z_OK || !wrote) {
            std::remove(path.c_str());
            return false;
        }
        return true;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool man = args.size() == 6 && args[0] == "man";
    const bool completion = args.size() == 3 && args[0] == "completion";
    if (!man && !completion) {
        return fail(
            "usage: help_pages man PROGRAM EXTRAS.txt VERSION DATE OUT.6[.gz] | "
            "help_pages completion PROGRAM OUT");
    }
    std::string help_output;
    if (!run_help(args[1], &help_output)) {
        return fail("could not run '" + args[1] + " --help': build the program first");
    }
    packaging::HelpText help;
    std::string error;
    if (!packaging::parse_help(help_output, &help, &error)) {
        return fail(args[1] + " --help: " + error);
    }
    std::string page;
    if (man) {
        std::ifstream in(args[2]);
        std::stringstream extras_text;
        extras_text << in.rdbuf();
        if (!in) {
            return fail("cannot read " + args[2] + ": check the path");
        }
        std::vector<packaging::ManSection> extras;
        if (!packaging::parse_man_extras(extras_text.str(), &extras, &error)) {
            return fail(args[2] + ": " + error);
        }
        page = packaging::man_page(help, extras, args[3], args[4]);
    } else {
        page = packaging::bash_completion(help);
    }
    const std::string& out = args.back();
    if (!write_file(out, page)) {
        return fail("cannot write " + out + ": check that its folder exists and is writable");
    }
    return 0;
}
