// The browser's host: frames go to the page's canvas, keys and the page's
// buttons come from it, and every wait of the program's thread yields to the
// page's event loop (the build uses Asyncify, so a wait returns to the browser
// and resumes where it was once its time has come or a key arrives).
#pragma once

#include <memory>

#include "host/host.hpp"

namespace host {

// virtual_time: the machine runs on the virtual clock, which never waits in
// real time; the host then yields at every frame it presents, until the page
// has drawn it, so the page shows every frame and stays responsive.
std::unique_ptr<Host> make_web_host(bool virtual_time);

}  // namespace host
