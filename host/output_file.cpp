// Output files written under a locked temporary name and moved into place.
#include "host/output_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/shown.hpp"

namespace host {

// Carries one output from a path to a finished file: open splits the path and opens the folder,
// open_in checks the name, and make_temporary creates, locks and empties the temporary file. The
// caller then writes to the descriptor, for which write_all is the helper, and ends with commit,
// place_new or discard. A non-negative fd_ is the shared sign that a locked temporary file exists;
// while it does, dir_fd_ must stay open, since renames and removals go through it. Failures come
// back as sentences built by why_cannot_write, lock_holder and with_fix.
int write_all(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        // A signal that arrives before any byte was written is no failure, so the same bytes are
        // tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of zero bytes leaves errno unset, so a code is supplied here; without this
            // exit the loop would never end.
            return n < 0 ? errno : ENOSPC;
        }
        // A short write is normal: if 100 bytes are asked for and 60 taken, the next turn writes
        // the remaining 40 from offset 60.
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

std::string why_cannot_write(int err) {
    switch (err) {
        case ENOSPC:
            return "disk full (free some space, or choose another disk)";
        case EDQUOT:
            return "disk quota exceeded (free some space, or choose another disk)";
        case EROFS:
            return "read-only file system (choose a path on a writable disk)";
        case EACCES:
        case EPERM:
            return "permission denied (choose a folder you may write in)";
        case EMFILE:
            return "too many open files in this process (raise the limit with ulimit -n)";
        case ENFILE:
            return "too many open files in the system (close some programs, then try again)";
        case ENAMETOOLONG:
            return "name too long (a file name may have 255 bytes, a path 4095: use a shorter "
                   "one)";
        case ELOOP:
            return "it is a symbolic link, or too many links lead there (name the file itself)";
        case ENOENT:
            return "its folder does not exist (make it first)";
        case ENOTDIR:
            return "a part of the path is not a folder (check the path)";
        case EISDIR:
            return "it is a folder (name a file)";
        case EIO:
            return "input/output error (check the disk)";
        default:
            // The system's own text carries no bracketed fix, unlike the cases above; with_fix
            // copes with both forms.
            return std::strerror(err);
    }
}

std::string with_fix(const std::string& why, const std::string& fix) {
    if (!why.empty() && why.back() == ')') {
        return why.substr(0, why.size() - 1) + ", " + fix + ")";
    }
    return why + " (" + fix + ")";
}

// The dot and the suffix add 9 bytes, so with a NAME_MAX of 255 a name of up to 246 bytes stays
// readable and one of 247 is hashed. The hashed form always has 26 bytes.
std::string temporary_name(const std::string& name) {
    std::string temp = "." + name + ".partial";
    if (temp.size() <= NAME_MAX) {
        return temp;
    }
    // FNV-1a: the same name always gives the same temporary name, which is
    // what makes its lock a lock on the name.
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const char c : name) {
        // The cast keeps bytes above 7Fh from being sign-extended where char is signed, which
        // would change the hash. The product wraps modulo 2^64, as the hash needs.
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, ".~%016llx.partial", static_cast<unsigned long long>(h));
    return buf;
}

// Finds the holder by matching the file's device and inode against the kernel's lock table. Any
// step that fails falls back to the plain wording, so the result is never empty.
std::string lock_holder(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return "another run";
    }
    // The key is spelled as the table spells it: device numbers in hex, inode in decimal. Device
    // 0:47 with inode 5678 gives "00:2f:5678".
    char key[64];
    std::snprintf(key, sizeof key, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    // Lines such as "1: FLOCK  ADVISORY  WRITE 1234 00:2f:5678 0 EOF"; a
    // waiter's line has "->" after the number.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream words(line);
        std::string number, kind, advisory, mode, pid, where;
        words >> number >> kind;
        if (kind == "->") {
            continue;
        }
        words >> advisory >> mode >> pid >> where;
        // A lock of this very process is passed over, since the text speaks of another run.
        if (kind != "FLOCK" || where != key || pid == std::to_string(::getpid())) {
            continue;
        }
        std::string name;
        std::ifstream comm("/proc/" + pid + "/comm");
        std::getline(comm, name);
        // The name is empty when the process ended before its comm could be read; then only the
        // number is given.
        return "another run (" + (name.empty() ? std::string() : shown(name) + ", ") + "process " +
               pid + ")";
    }
    return "another run";
}

// An output that was neither committed nor placed is removed here. This must come before the
// folder is closed, because the removal is relative to it.
OutputFile::~OutputFile() {
    discard();
    if (own_dir_ && dir_fd_ >= 0) {
        ::close(dir_fd_);
    }
}

bool OutputFile::open(const std::string& path, std::string* error) {
    // "out/a.gif" splits into "out" and "a.gif", "a.gif" into "." and "a.gif", and "/a.gif" into
    // "/" and "a.gif".
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path such as "out/" leaves an empty name, so it is reported as a folder, as "." and ".."
    // are.
    if (name.empty() || name == "." || name == "..") {
        *error = why_cannot_write(EISDIR);
        return false;
    }
    if (own_dir_ && dir_fd_ >= 0) {
        ::close(dir_fd_);
    }
    // O_PATH: enough to make, rename and remove entries; the folder need not
    // be readable.
    dir_fd_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    own_dir_ = dir_fd_ >= 0;
    if (dir_fd_ < 0) {
        *error = why_cannot_write(errno);
        return false;
    }
    return open_in(dir_fd_, name, error);
}

bool OutputFile::open_in(int dir_fd, const std::string& name, std::string* error) {
    // An earlier unfinished output goes first, while dir_fd_ and temp_ still describe it.
    discard();
    if (dir_fd != dir_fd_ && own_dir_) {
        ::close(dir_fd_);
        // The new descriptor belongs to the caller and is not closed here. When open is the
        // caller, both descriptors are the same and ownership stays.
        own_dir_ = false;
    }
    dir_fd_ = dir_fd;
    busy_ = false;
    if (name.size() > NAME_MAX) {
        *error = "the file name is " + std::to_string(name.size()) +
                 " bytes, more than the 255 a name may have (use a shorter name)";
        return false;
    }
    struct stat st {};
    // The link itself is examined, so a dangling one is refused too. A name that does not exist
    // yet passes, and commit looks again at what is there by then.
    if (::fstatat(dir_fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        *error =
            "it is a symbolic link, and outputs never write through one (name the file "
            "itself)";
        return false;
    }
    name_ = name;
    temp_ = temporary_name(name);
    return make_temporary(error);
}

bool OutputFile::make_temporary(std::string* error) {
    // A run that held the temporary name may move it into place between our
    // open and our lock: then the name is free again, and we try once more.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_NONBLOCK: a FIFO left at the name must not stop the run here.
        const int fd =
            ::openat(dir_fd_, temp_.c_str(),
                     O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) {
            // ENOENT here, where the folder is open: it takes no new files
            // (/proc, /sys).
            *error = errno == ELOOP ? "its temporary name " + shown(temp_) +
                                          " is a symbolic link (remove it, then try again)"
                     : errno == ENOENT ? "its folder takes no new files (choose a writable path)"
                                       : why_cannot_write(errno);
            return false;
        }
        // The checks use the opened descriptor, not the name, so they hold for the very file that
        // will be written.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            *error = "its temporary name " + shown(temp_) + " is not a regular file (remove it)";
            return false;
        }
        // The lock is tried without waiting, so a second run gets an answer at once. The open
        // above does not truncate, because until the lock is held the contents may be another
        // run's.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            busy_ = true;
            *error = lock_holder(fd) +
                     " is writing it now (wait for that run to end, or choose another path)";
            ::close(fd);
            return false;
        }
        struct stat now {};
        // The inode alone is unique only within one device, so both numbers must match.
        if (::fstatat(dir_fd_, temp_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
            now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
            ::close(fd);
            continue;
        }
        // Under the lock, leftovers of an interrupted run are cut off. Clearing the status flags
        // drops O_NONBLOCK, which was wanted only for the open.
        if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
            // Saved first, as unlinkat and close may overwrite errno.
            const int err = errno;
            ::unlinkat(dir_fd_, temp_.c_str(), 0);
            ::close(fd);
            *error = why_cannot_write(err);
            return false;
        }
        // Set only once every check has passed, so discard can't remove a temporary file that this
        // object hasn't locked.
        fd_ = fd;
        return true;
    }
    *error = "other runs keep taking its temporary name " + shown(temp_) + " (choose another path)";
    return false;
}

bool OutputFile::commit(std::string* error) {
    if (fd_ < 0) {
        *error = "it was not written";
        return false;
    }
    const char* temp = temp_.c_str();
    const char* name = name_.c_str();
    // With a free name this one call is enough; EEXIST leads to the exchange below.
    bool moved = ::renameat2(dir_fd_, temp, dir_fd_, name, RENAME_NOREPLACE) == 0;
    if (!moved && errno == EEXIST &&
        ::renameat2(dir_fd_, temp, dir_fd_, name, RENAME_EXCHANGE) == 0) {
        // Swapped: what was at the name is now at the temporary name, where
        // it can be looked at without a race. A regular file is the one to
        // replace; anything else goes back as it was.
        struct stat old {};
        if (::fstatat(dir_fd_, temp, &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
            ::unlinkat(dir_fd_, temp, 0);
            moved = true;
        } else {
            ::renameat2(dir_fd_, temp, dir_fd_, name, RENAME_EXCHANGE);
            *error = std::string("it became ") +
                     (S_ISLNK(old.st_mode)   ? "a symbolic link"
                      : S_ISDIR(old.st_mode) ? "a folder"
                                             : "something other than a file") +
                     " during the run, which is left as it is (move it away, or choose another "
                     "path)";
            discard();
            return false;
        }
    } else if (!moved && (errno == EEXIST || errno == EINVAL || errno == ENOSYS)) {
        // A file system without atomic exchange: look, then rename.
        struct stat old {};
        // A name that is gone by now fails the lookup and goes on to the plain rename.
        if (::fstatat(dir_fd_, name, &old, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(old.st_mode)) {
            *error =
                "it is no longer a regular file, and is left as it is (move it away, or "
                "choose another path)";
            discard();
            return false;
        }
        moved = ::renameat(dir_fd_, temp, dir_fd_, name) == 0;
    }
    if (!moved) {
        *error = why_cannot_write(errno);
        // The message is made before this call, which may change errno.
        discard();
        return false;
    }
    ::close(fd_);
    // Makes a later discard, including the destructor's, do nothing.
    fd_ = -1;
    return true;
}

// On failure the temporary file stays open and locked, so the caller may try another name after
// EEXIST: if "a1" is taken, "a2" can follow with the same data.
int OutputFile::place_new(const std::string& name) {
    if (fd_ < 0) {
        return EBADF;
    }
    if (::renameat2(dir_fd_, temp_.c_str(), dir_fd_, name.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) {
            return errno;
        }
        // Without RENAME_NOREPLACE: a hard link fails just the same when the
        // name is taken, by anything, a dangling link included.
        if (::linkat(dir_fd_, temp_.c_str(), dir_fd_, name.c_str(), 0) != 0) {
            return errno;
        }
        ::unlinkat(dir_fd_, temp_.c_str(), 0);
    }
    ::close(fd_);
    fd_ = -1;
    return 0;
}

void OutputFile::discard() {
    // The entry is removed before the close releases the lock; in the other order another run
    // could lock the file in between and lose it. With nothing open this does nothing, so repeated
    // calls are harmless.
    if (fd_ >= 0) {
        ::unlinkat(dir_fd_, temp_.c_str(), 0);
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace host
