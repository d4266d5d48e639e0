// Files written into a folder all at once or not at all, for the tools.
#include "check/folder_write.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {
namespace {

std::string Why(int err) {
  return " (" + std::string(std::strerror(err)) + ")";
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir + (!dir.empty() && dir.back() == '/' ? "" : "/") + name;
}

// The folder that holds `path` and the last name of it, with trailing slashes dropped.
void Split(std::string path, std::string& parent, std::string& base) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "/") base = "folder";
}

bool WriteWhole(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Renames `name` from one folder into another, never over anything there; a file system without
// the no-replace rename gets a hard link and an unlink, which never replace either.
int MoveNoReplace(int from_fd, int to_fd, const std::string& name) {
  if (renameat2(from_fd, name.c_str(), to_fd, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (linkat(from_fd, name.c_str(), to_fd, name.c_str(), 0) != 0) return -1;
  unlinkat(from_fd, name.c_str(), 0);
  return 0;
}

// The new folder beside the target, removed with what it holds unless it was kept (renamed into
// the target's place).
class Scratch {
 public:
  ~Scratch() {
    if (fd_ >= 0) {
      if (!kept_) {
        for (const std::string& name : names_) unlinkat(fd_, name.c_str(), 0);
        rmdir(path_.c_str());
      }
      close(fd_);
    }
  }
  // False, with errno, when the folder cannot be made.
  bool Make(const std::string& parent, const std::string& base) {
    path_ = Join(parent, "." + base + ".new-XXXXXX");
    if (!mkdtemp(path_.data())) return false;
    fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      const int err = errno;
      rmdir(path_.c_str());
      errno = err;
      return false;
    }
    return true;
  }
  // False, with errno, when the file cannot be written whole and synced.
  bool Write(const NewFile& file) {
    const int fd =
        openat(fd_, file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    names_.push_back(file.name);
    int err = 0;
    if (!WriteWhole(fd, file.text) || (fsync(fd) != 0 && errno != EINVAL)) err = errno;
    if (close(fd) != 0 && err == 0) err = errno;
    errno = err;
    return err == 0;
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  std::vector<std::string> names_;
  bool kept_ = false;
};

// Syncs a folder's entries (best effort: some file systems refuse a folder's sync).
void SyncFolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::string WriteAllOrNothing(const std::string& dir, const std::vector<NewFile>& files) {
  const std::string nothing = "; nothing written";
  struct stat st;
  const bool exists = stat(dir.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return dir + ": cannot be looked at" + Why(errno) + nothing;
  if (exists && !S_ISDIR(st.st_mode)) return dir + ": not a folder" + nothing;
  if (!exists && lstat(dir.c_str(), &st) == 0) return dir + ": a link that leads nowhere" + nothing;

  int dir_fd = -1;
  std::string parent, base;
  if (exists) {
    dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return dir + ": cannot be opened" + Why(errno) + nothing;
    for (const NewFile& file : files)
      if (fstatat(dir_fd, file.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        close(dir_fd);
        return Join(dir, file.name) + ": there already" + nothing;
      }
    // Beside the folder itself, where a link to it leads: the same file system.
    char* real = realpath(dir.c_str(), nullptr);
    Split(real ? real : dir, parent, base);
    std::free(real);
  } else {
    Split(dir, parent, base);
  }

  std::string error;
  {
    Scratch scratch;
    if (!scratch.Make(parent, base)) {
      error = dir + ": no new folder can be made beside it" + Why(errno) + nothing;
    } else {
      for (const NewFile& file : files)
        if (!scratch.Write(file)) {
          error = Join(dir, file.name) + ": cannot be written" + Why(errno) + nothing;
          break;
        }
      if (error.empty() && fsync(scratch.fd()) != 0 && errno != EINVAL)
        error = dir + ": cannot be written" + Why(errno) + nothing;
    }
    if (error.empty() && !exists) {
      // The whole folder goes into place in one rename, with the mode mkdir would give it.
      const mode_t mask = umask(022);
      umask(mask);
      if (fchmod(scratch.fd(), 0777 & ~mask) != 0 ||
          rename(scratch.path().c_str(), dir.c_str()) != 0) {
        error = dir + ": cannot be made" + Why(errno) + nothing;
      } else {
        scratch.Keep();
        SyncFolder(parent);
      }
    } else if (error.empty()) {
      // File by file, never over anything that came in meanwhile; a failure takes back the
      // files moved before it.
      std::size_t moved = 0;
      for (; moved < files.size(); ++moved)
        if (MoveNoReplace(scratch.fd(), dir_fd, files[moved].name) != 0) {
          error =
              Join(dir, files[moved].name) +
              (errno == EEXIST ? ": there already" : ": cannot be moved into place" + Why(errno)) +
              nothing;
          break;
        }
      if (!error.empty())
        while (moved-- > 0) MoveNoReplace(dir_fd, scratch.fd(), files[moved].name);
      fsync(dir_fd);
    }
  }
  if (dir_fd >= 0) close(dir_fd);
  return error;
}

}  // namespace tools
