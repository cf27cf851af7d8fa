// help_pages: a program's manual page and bash completion, made from its own --help.
//
//   help_pages man PROGRAM EXTRAS.txt VERSION DATE OUT.6[.gz]
//   help_pages completion PROGRAM OUT
//   help_pages keys EXTRAS.txt OUT.cpp
//
// The third writes the KEYS table of EXTRAS.txt as the C++ source of `program_keys`
// (platform/program_keys.hpp), which the window's key help shows.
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

// A C++ string literal of text.
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// The source that defines program_keys from the extra text's KEYS tables.
std::string keys_source(const std::vector<packaging::ManSection>& extras) {
    std::string out =
        "// The program's keys, from the KEYS table of its manual.txt (made by help_pages).\n"
        "#include \"platform/program_keys.hpp\"\n"
        "\n"
        "const char* const program_keys[] = {\n";
    for (const packaging::ManSection& section : extras) {
        if (section.title != "KEYS") {
            continue;
        }
        for (const packaging::ManBlock& block : section.blocks) {
            for (const packaging::Entry& entry : block.table) {
                std::string keys;
                for (const std::string& name : entry.names) {
                    keys += (keys.empty() ? "" : ", ") + name;
                }
                out += "    " + literal(keys) + ",\n    " + literal(entry.text) + ",\n";
            }
        }
    }
    return out + "    nullptr,\n};\n";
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

// The extra text of a manual page (man_page.hpp), read and parsed.
bool read_extras(const std::string& path, std::vector<packaging::ManSection>* extras,
                 std::string* error) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        *error = "cannot read " + path + ": check the path";
        return false;
    }
    if (!packaging::parse_man_extras(text.str(), extras, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool man = args.size() == 6 && args[0] == "man";
    const bool completion = args.size() == 3 && args[0] == "completion";
    const bool keys = args.size() == 3 && args[0] == "keys";
    if (!man && !completion && !keys) {
        return fail(
            "usage: help_pages man PROGRAM EXTRAS.txt VERSION DATE OUT.6[.gz] | "
            "help_pages completion PROGRAM OUT | help_pages keys EXTRAS.txt OUT.cpp");
    }
    std::string error;
    if (keys) {
        std::vector<packaging::ManSection> extras;
        if (!read_extras(args[1], &extras, &error)) {
            return fail(error);
        }
        if (!write_file(args[2], keys_source(extras))) {
            return fail("cannot write " + args[2] +
                        ": check that its folder exists and is writable");
        }
        return 0;
    }
    std::string help_output;
    if (!run_help(args[1], &help_output)) {
        return fail("could not run '" + args[1] + " --help': build the program first");
    }
    packaging::HelpText help;
    if (!packaging::parse_help(help_output, &help, &error)) {
        return fail(args[1] + " --help: " + error);
    }
    std::string page;
    if (man) {
        std::vector<packaging::ManSection> extras;
        if (!read_extras(args[2], &extras, &error)) {
            return fail(error);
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
