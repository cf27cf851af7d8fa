// Descriptors 0, 1 and 2 made sure of before the process opens anything.
#pragma once

namespace platform {

// Opens /dev/null on each of standard input, output and error that is
// closed. Otherwise the first file the run opens would get descriptor 1 (or
// 2), and the program's own text and error lines would be written into it: a
// recording started with standard output closed would begin with the banner.
// Ends the process with status 127 if /dev/null can't be opened.
void open_standard_streams();

}  // namespace platform
