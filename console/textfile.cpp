// Text files read line by line from a data path relative to the working directory.
#include "console/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/failure.h"

namespace con {
namespace {

struct OpenFault {
  int code;
  FileFault fault;
};

OpenFault OpenError(const std::string& path, int err) {
  switch (err) {
    case ENOENT: {
      // A missing directory is its own error: look at the folder part of the path.
      auto slash = path.rfind('/');
      if (slash == std::string::npos || slash == 0) return {kFileNotFound, FileFault::kMissing};
      struct stat st;
      std::string dir = path.substr(0, slash);
      if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return {kFileNotFound, FileFault::kMissing};
      return {kPathNotFound, FileFault::kNoFolder};
    }
    case ENOTDIR:
      return {kPathNotFound, FileFault::kNoFolder};
    case ENAMETOOLONG:
    case ELOOP:
      return {kPathNotFound, FileFault::kUnreadable};
    case EACCES:
    case EPERM:
      return {kAccessDenied, FileFault::kDenied};
    case EISDIR:
      return {kAccessDenied, FileFault::kFolder};
    case EMFILE:
    case ENFILE:
      return {kReadFault, FileFault::kTooManyOpen};
    default:
      return {kReadFault, FileFault::kUnreadable};
  }
}

// Only a plain file is read: a folder, a pipe or a device (or a link to one) would be waited on
// for ever, or read without end.
FileFault NotPlain(mode_t mode) {
  if (S_ISREG(mode)) return FileFault::kNone;
  return S_ISDIR(mode) ? FileFault::kFolder : FileFault::kNotPlain;
}

// The bytes before the first line end (13 or 10) or code 26 among `n`, or `n`: each stop looked
// for with memchr in what is left before the one found so far.
std::size_t LineLength(const char* bytes, std::size_t n) {
  for (const char stop : {'\n', '\r', '\x1A'})
    if (const void* at = std::memchr(bytes, stop, n))
      n = static_cast<std::size_t>(static_cast<const char*>(at) - bytes);
  return n;
}

// Reads a buffer at a time, as large as a plain reader's blocks.
constexpr std::size_t kBufferBytes = 64u << 10;

}  // namespace

std::string NativePath(std::string_view data_path) {
  std::string path(data_path);
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  return path;
}

TextFile::TextFile(std::string_view data_path, Where where) : path_(NativePath(data_path)) {
  Site site(where);
  Open();
}

TextFile::TextFile(NativePathTag, std::string_view path, Where where) : path_(path) {
  Site site(where);
  Open();
}

void TextFile::Open() {
  // Looked at before it is opened, so that not even the opening of a device or a pipe can block
  // or act; opened without blocking and looked at again, for what may have come in between.
  struct stat st;
  if (stat(path_.c_str(), &st) == 0 && NotPlain(st.st_mode) != FileFault::kNone)
    FailOnFile(kAccessDenied, "Reset", path_, NotPlain(st.st_mode));
  do {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    int err = errno;
    OpenFault fault = OpenError(path_, err);
    FailOnFile(fault.code, "Reset", path_, fault.fault, err);
  }
  FileFault fault = fstat(fd_, &st) != 0 ? FileFault::kUnreadable : NotPlain(st.st_mode);
  if (fault != FileFault::kNone) {
    ::close(fd_);
    fd_ = -1;
    FailOnFile(kAccessDenied, "Reset", path_, fault);
  }
}

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextFile::Fill() {
  pos_ = size_ = 0;
  if (at_end_ || fd_ < 0 || total_ >= kMaxTextFileBytes) {
    at_end_ = true;
    return false;
  }
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferBytes);
  const std::size_t want = std::min(kBufferBytes, kMaxTextFileBytes - total_);
  ssize_t got;
  do {
    got = ::read(fd_, buffer_.get(), want);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    int err = errno;
    if (err == EISDIR) FailOnFile(kAccessDenied, "Read", path_, FileFault::kFolder);
    FailOnFile(kReadFault, "Read", path_, FileFault::kUnreadable, err);
  }
  size_ = static_cast<std::size_t>(got);
  total_ += size_;
  if (got == 0) at_end_ = true;
  return got > 0;
}

int TextFile::Peek() {
  if (pos_ >= size_ && !Fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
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
  ReadText(text);
  return text;
}

void TextFile::ReadText(std::string& text, Where where) {
  Site site(where);
  constexpr std::size_t kMaxText = 255;
  text.clear();
  while (text.size() < kMaxText && (pos_ < size_ || Fill())) {
    const std::size_t room = std::min(size_ - pos_, kMaxText - text.size());
    const std::size_t length = LineLength(buffer_.get() + pos_, room);
    text.append(buffer_.get() + pos_, length);
    pos_ += length;
    if (length < room) break;  // at the line end
  }
}

void TextFile::ReadLn(Where where) {
  Site site(where);
  // The rest of the line is skipped a buffer at a time: a line of a gigabyte costs what reading
  // it costs.
  for (;;) {
    if (pos_ >= size_ && !Fill()) return;
    pos_ += LineLength(buffer_.get() + pos_, size_ - pos_);
    if (pos_ < size_) break;
  }
  const char ch = buffer_[pos_];
  if (ch == 26) return;
  Next();
  if (ch == 13 && Peek() == 10) Next();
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
