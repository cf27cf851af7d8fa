// What the browser's C library (musl) lacks of glibc's: the short names of
// signals, which the platform's messages use ("stopped by SIGINT"). The
// browser build includes this in every file; a page never receives a signal,
// so only the names are needed.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif
const char* sigabbrev_np(int sig);
#ifdef __cplusplus
}
#endif
