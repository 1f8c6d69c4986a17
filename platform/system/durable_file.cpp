/*
 * Replaces a file by writing the new content to a temporary in the same folder, flushing it and
 * renaming it over the old one, so the name switches in one step. Both public write functions go
 * through WriteImpl and differ only in whether the replaced file is kept under another name. The
 * temporary's name ends in the writer's process id, which lets the clean-up tell a dead writer's
 * leftovers from a live one's. Writes and removals share one hook, run after the folder flush.
 */
#include "platform/system/durable_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace DurableFile {

namespace {
void (*g_afterChange)() = nullptr;

// write() may take only part of the data, so the loop resumes where it stopped: if 4 of 10 bytes
// go out, the next call starts at byte 4. Empty data succeeds without a call.
bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A rename changes the folder's entries, which flushing the file itself does not cover. A bare
// file name has an empty parent path, hence ".". Failure here does not fail the write.
void SyncFolder(const std::filesystem::path& file) {
    int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

constexpr const char* kTemporary = ".tmp-";

std::filesystem::path Temporary(const std::filesystem::path& file) {
    std::filesystem::path tmp = file;
    tmp += kTemporary + std::to_string(::getpid());
    return tmp;
}

// The old `file` becomes `previous`: a second name for it first, so that `file` never goes
// missing; where the file system has no hard links, a rename (a crash then may leave only
// `previous`, which the reader falls back to).
bool KeepPrevious(const std::filesystem::path& file, const std::filesystem::path& previous) {
    // link() refuses a name that exists, so the link gets a temporary name, cleared first, and the
    // rename then replaces any older `previous`.
    std::filesystem::path link = Temporary(previous);
    ::unlink(link.c_str());
    if (::link(file.c_str(), link.c_str()) == 0) {
        if (::rename(link.c_str(), previous.c_str()) == 0) return true;
        ::unlink(link.c_str());
        return false;
    }
    return ::rename(file.c_str(), previous.c_str()) == 0;
}

bool WriteImpl(const std::filesystem::path& file, const std::string& data, const std::filesystem::path* previous,
               std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path tmp = Temporary(file);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
    // Closes even after a failed write, so the descriptor is not leaked; an error from close()
    // counts as a failure too.
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    // The old file is touched only once the new content is flushed. A first write has nothing to
    // keep and skips this.
    if (ok && previous && ::access(file.c_str(), F_OK) == 0) ok = KeepPrevious(file, *previous);
    if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
    if (ok) {
        SyncFolder(file);
        if (g_afterChange) g_afterChange();
        return true;
    }
    error = std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
}
}  // namespace

bool Write(const std::filesystem::path& file, const std::string& data, std::string& error) {
    return WriteImpl(file, data, nullptr, error);
}

bool WriteKeepingPrevious(const std::filesystem::path& file, const std::string& data,
                          const std::filesystem::path& previous, std::string& error) {
    return WriteImpl(file, data, &previous, error);
}

int RemoveAbandonedTemporaries(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    const std::string prefix = file.filename().string() + kTemporary;
    int removed = 0;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string digits = name.substr(prefix.size());
        // Nine digits at most keep the number within a 32-bit pid_t: 999999999 fits, and longer
        // names are left alone.
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
        pid_t pid = static_cast<pid_t>(std::stol(digits));
        // A writer that still runs (this process included) may be between its write and its
        // rename. A number taken again by a new process only delays the clean-up.
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno == EPERM) continue;
        std::error_code rm;
        if (std::filesystem::remove(it->path(), rm)) ++removed;
    }
    if (removed > 0) SyncFolder(file);
    return removed;
}

bool Remove(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::remove(file, ec)) return false;
    SyncFolder(file);
    if (g_afterChange) g_afterChange();
    return true;
}

void SetAfterChange(void (*hook)()) { g_afterChange = hook; }

std::string Timestamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace DurableFile
