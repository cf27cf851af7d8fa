// The console: what the programs print. It goes to the console stream
// (standard output, or standard error when the I/O trace has standard output
// to itself), written out at the end of every print. Before the mode switch
// it is also written onto the adapter's text screen, as the BIOS's teletype
// writes it. A host that owns the terminal (a terminal showing the picture)
// holds what is printed meanwhile; it is written once the terminal is back.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "host/host.hpp"
#include "platform/teletype.hpp"
#include "vga/adapter.hpp"

namespace platform {

class Console {
public:
    Console(host::Host& host, std::FILE* stream);

    // One print. `text_screen`: the adapter is in text mode and the text
    // goes onto its screen too. False, with *error, when the stream can't
    // take it (a closed pipe is not an error: SIGPIPE stops the run).
    bool write(std::string_view text, vga::Adapter* text_screen, std::string* error);

    // The host has given the terminal back: write what it held, and end the
    // console on a fresh line so the shell's prompt starts on its own line.
    // `hung_up`: the terminal has gone, and a write that fails with EIO is
    // how that ends, not a failure.
    bool finish(bool hung_up, std::string* error);

private:
    bool put(std::string_view text);
    std::string stream_name() const;

    host::Host& host_;
    std::FILE* stream_;
    Teletype teletype_;
    bool at_line_start_ = true;
};

}  // namespace platform
