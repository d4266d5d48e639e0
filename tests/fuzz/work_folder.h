// The data folder the fuzz targets play in, and what keeps libFuzzer's own files where its
// command line says. The games read their data relative to the working directory, so the target
// goes into the data folder for each input and back after it: libFuzzer reads and writes the
// corpus (a relative path too) and the logs of -jobs from where it was started. A crash or a
// timeout inside an input writes its artifact from the data folder, so the artifact paths are made
// absolute before libFuzzer reads them. A private copy of the data is removed when the target
// ends, however it ends (a crash, a kill), by a small process of its own that waits for that.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

namespace detail {

inline std::string Absolute(std::string_view path, const std::string& home) {
  if (path.empty() || path.front() == '/') return std::string(path);
  return home + "/" + std::string(path);
}

}  // namespace detail

// Called from LLVMFuzzerInitialize with its arguments, before anything changes the working
// folder: -artifact_prefix and -exact_artifact_path become absolute, and an -artifact_prefix of
// the working folder is added when none is given (libFuzzer's own is "./").
inline void AbsoluteArtifactPaths(int* argc, char*** argv) {
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  const std::string home = std::filesystem::current_path().string();
  bool prefix_given = false;
  args.assign(*argv, *argv + *argc);
  for (std::size_t i = 1; i < args.size(); ++i) {
    for (std::string_view flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      if (args[i].rfind(flag, 0) != 0) continue;
      prefix_given = prefix_given || flag == "-artifact_prefix=";
      args[i] = std::string(flag) + detail::Absolute(args[i].substr(flag.size()), home);
    }
  }
  if (!prefix_given) args.insert(args.begin() + 1, "-artifact_prefix=" + home + "/");
  pointers.clear();
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();
}

// Removes `dir` once this process has ended: a child waits on a pipe whose other end only this
// process holds, and the end of the process (by any means) closes it.
inline void RemoveWhenDone(const std::string& dir) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
  const pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    // Out of the fuzzer's process group, so that a Ctrl-C or a kill of the group leaves it to
    // clean up after the fuzzer.
    setsid();
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(sig, SIG_IGN);
    close(ends[1]);
    char byte;
    while (read(ends[0], &byte, 1) != 0 && errno == EINTR) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    _exit(0);
  }
  close(ends[0]);  // ends[1] stays open for this process's life
}

// The folder the inputs play in, entered for the length of one input.
class WorkFolder {
 public:
  // `dir` is the data folder; `copy`: a private copy of it (made now, removed when done) that
  // the inputs may change.
  WorkFolder(const std::string& dir, bool copy) {
    std::string data = dir;
    if (copy) {
      std::string name =
          (std::filesystem::temp_directory_path() / "lumano-files-fuzz-XXXXXX").string();
      if (!mkdtemp(name.data())) std::abort();
      RemoveWhenDone(name);
      std::filesystem::copy(dir, name, std::filesystem::copy_options::recursive);
      data = name;
    }
    home_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    data_ = open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home_ < 0 || data_ < 0) std::abort();
  }
  void Enter() const {
    if (fchdir(data_) != 0) std::abort();
  }
  void Leave() const {
    if (fchdir(home_) != 0) std::abort();
  }

 private:
  int home_ = -1, data_ = -1;
};

// In the work folder while in scope.
class Inside {
 public:
  explicit Inside(const WorkFolder& folder) : folder_(folder) { folder_.Enter(); }
  ~Inside() { folder_.Leave(); }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;

 private:
  const WorkFolder& folder_;
};

}  // namespace fuzz
