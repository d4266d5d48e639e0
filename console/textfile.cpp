// Text files read line by line from a data path relative to the working directory.
#include "console/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/failure.h"

namespace con {
namespace {

int OpenError(const std::string& path, int err) {
  switch (err) {
    case ENOENT: {
      // A missing directory is its own error: look at the folder part of the path.
      auto slash = path.rfind('/');
      if (slash == std::string::npos) return kFileNotFound;
      struct stat st;
      std::string dir = path.substr(0, slash);
      if (dir.empty()) return kFileNotFound;
      return (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? kFileNotFound : kPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;
    default:
      return kReadFault;
  }
}

}  // namespace

std::string NativePath(std::string_view data_path) {
  std::string path(data_path);
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  return path;
}

TextFile::TextFile(std::string_view data_path, Where where) {
  Site site(where);
  std::string path = NativePath(data_path);
  do {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) Fail(OpenError(path, errno), "Reset");
  struct stat st;
  if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    Fail(kAccessDenied, "Reset");
  }
}

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

int TextFile::Peek() {
  if (pos_ < size_) return static_cast<unsigned char>(buffer_[pos_]);
  if (at_end_ || fd_ < 0) return -1;
  ssize_t got;
  do {
    got = ::read(fd_, buffer_, sizeof buffer_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) Fail(errno == EISDIR ? kAccessDenied : kReadFault, "Read");
  pos_ = 0;
  size_ = static_cast<std::size_t>(got);
  if (got == 0) {
    at_end_ = true;
    return -1;
  }
  return static_cast<unsigned char>(buffer_[0]);
}

bool TextFile::Eof(Where where) {
  Site site(where);
  int ch = Peek();
  return ch < 0 || ch == 26;
}

bool TextFile::Eoln(Where where) {
  Site site(where);
  int ch = Peek();
  return ch < 0 || ch == 26 || ch == 13 || ch == 10;
}

char TextFile::ReadChar(Where where) {
  Site site(where);
  int ch = Peek();
  if (ch < 0 || ch == 26) return 26;
  Next();
  return static_cast<char>(ch);
}

std::string TextFile::ReadText(Where where) {
  Site site(where);
  std::string text;
  while (text.size() < 255 && !Eoln()) {
    text += static_cast<char>(Peek());
    Next();
  }
  return text;
}

void TextFile::ReadLn(Where where) {
  Site site(where);
  for (;;) {
    int ch = Peek();
    if (ch < 0 || ch == 26) return;
    Next();
    if (ch == 10) return;
    if (ch == 13) {
      if (Peek() == 10) Next();
      return;
    }
  }
}

std::string TextFile::ReadLine(Where where) {
  Site site(where);
  std::string text = ReadText();
  ReadLn();
  return text;
}

void TextFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  at_end_ = true;
  pos_ = size_ = 0;
}

}  // namespace con
