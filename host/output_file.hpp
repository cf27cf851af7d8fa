// A file an output writes: whole or not at all, held by one run at a time,
// and never written through or over a symbolic link. The data goes to a short
// hidden temporary name in the file's folder, made with O_NOFOLLOW and locked
// (flock) for the whole run, and is moved onto the name only when complete,
// by a rename that never replaces a link or a folder. All of it is done
// relative to a descriptor of the folder, so nothing checked can change
// before it is acted on.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// Why opening or writing a file failed, in the user's words, with the fix in
// brackets: "read-only file system (choose a path on a writable disk)".
std::string why_cannot_write(int err);
// `why` with one more fix: "permission denied (choose a folder you may write in)" and "or
// choose another folder with --screenshot-dir" give "permission denied (choose a folder you
// may write in, or choose another folder with --screenshot-dir)", one bracket, not two in a row.
std::string with_fix(const std::string& why, const std::string& fix);

// Writes all `size` bytes to fd, again after a signal cuts a write short: 0,
// or the errno of the write that failed (ENOSPC for one that wrote nothing).
int write_all(int fd, const void* data, std::size_t size);

// The name (at most NAME_MAX bytes) a file named `name` is written under
// until it is complete: ".NAME.partial", or a short hash of NAME when that
// would be too long, so that every name a folder can hold can be written.
std::string temporary_name(const std::string& name);

// The other process that holds a lock (flock) on the file or folder open as
// fd, as "another run (warpfield, process 1234)"; "another run" alone when
// /proc/locks can't say (the holder may have just ended).
std::string lock_holder(int fd);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes and locks the temporary file for path; a path that is a link is
    // refused. False with *error
    // (the cause and the fix, without the path) when it can't, and when
    // another run holds the temporary file: then busy() is true.
    bool open(const std::string& path, std::string* error);
    // The same for `name` in a folder open as dir_fd (kept open meanwhile).
    bool open_in(int dir_fd, const std::string& name, std::string* error);
    bool busy() const { return busy_; }

    // The temporary file, open for reading and writing.
    int fd() const { return fd_; }

    // Moves the temporary file onto the name. What is there is replaced only
    // if it is a regular file: a link or a folder that appeared meanwhile is
    // left as it is and the output fails. Closes the file.
    bool commit(std::string* error);
    // Moves it onto `name` in the same folder only if nothing is there:
    // 0, or the errno (EEXIST when the name is taken). Closes it on success.
    int place_new(const std::string& name);
    // Removes the temporary file. Only unlinkat and close: this also runs in
    // a signal handler.
    void discard();

private:
    bool make_temporary(std::string* error);

    int dir_fd_ = -1;
    bool own_dir_ = false;
    int fd_ = -1;
    std::string name_, temp_;
    bool busy_ = false;
};

}  // namespace host
