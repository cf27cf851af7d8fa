// The short names of the signals, as glibc's sigabbrev_np gives them.
#include "web/glibc_names.hpp"

#include <csignal>

extern "C" const char* sigabbrev_np(int sig) {
    switch (sig) {
        case SIGHUP:
            return "HUP";
        case SIGINT:
            return "INT";
        case SIGQUIT:
            return "QUIT";
        case SIGPIPE:
            return "PIPE";
        case SIGTERM:
            return "TERM";
        case SIGALRM:
            return "ALRM";
        case SIGUSR1:
            return "USR1";
        default:
            return nullptr;
    }
}
