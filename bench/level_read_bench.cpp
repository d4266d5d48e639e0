// Level reader benchmark: what Sokoban's level loader costs per byte it reads, against a plain
// block read of the same bytes, for a shipped level and for files far beyond any level.
//
//   build/bench/level_read_bench data [rounds]
//
// In a folder of its own (below TMPDIR) it writes sokoban/lvl1.txt in turn as: the shipped level
// 20; 100 rows of 10,000 characters; 20,000 rows of 50 characters; one line of 100 MB; a sparse
// file of 2 GB of NUL bytes. For each it loads the level with the game's loader `rounds` times
// (9 by default) and reads the same file with read() in blocks of 64 KiB as far as the loader
// read (the bytes /proc/self/io counts as read); it prints the medians: the time of a load, the
// bytes it read, its nanoseconds per byte read, the plain read's and their ratio.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/failure.h"
#include "games/sokoban/board.h"
#include "games/sokoban/sokoban.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Bytes read by this process's read calls so far.
std::uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// What one look at /proc/self/io adds to its own count.
std::uint64_t IoOverhead() {
  static const std::uint64_t overhead = [] {
    const std::uint64_t first = BytesRead();
    return BytesRead() - first;
  }();
  return overhead;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Reads the first `limit` bytes of the file in blocks of 64 KiB, and its end when that is all of
// it (as a reader that reads to the end finds it); the bytes read.
std::uint64_t PlainRead(const char* path, std::uint64_t limit) {
  static std::vector<char> block(64 << 10);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const bool whole = limit >= fs::file_size(path);
  std::uint64_t total = 0;
  while (total < limit || whole) {
    ssize_t got = read(fd, block.data(),
                       whole ? block.size() : std::min<std::uint64_t>(block.size(), limit - total));
    if (got <= 0) break;
    total += static_cast<std::uint64_t>(got);
  }
  close(fd);
  return total;
}

struct Figures {
  double load_us, bytes, loader_ns, plain_ns;
};

Figures Measure(const char* path, int rounds) {
  std::vector<double> load, plain, bytes;
  for (int round = 0; round < rounds; ++round) {
    sokoban::Board board;
    const std::uint64_t before = BytesRead();
    auto start = Clock::now();
    sokoban::ReadLevel(board, sokoban::LevelPath(1));
    const double load_s = std::chrono::duration<double>(Clock::now() - start).count();
    // Less what reading /proc/self/io itself counts.
    const std::uint64_t read_bytes = BytesRead() - before - IoOverhead();
    start = Clock::now();
    const std::uint64_t plain_bytes = PlainRead(path, read_bytes);
    const double plain_s = std::chrono::duration<double>(Clock::now() - start).count();
    load.push_back(load_s);
    bytes.push_back(static_cast<double>(read_bytes));
    plain.push_back(plain_bytes ? plain_s / static_cast<double>(plain_bytes) : 0);
  }
  const double read_bytes = Median(bytes);
  return {Median(load) * 1e6, read_bytes, Median(load) / std::max(1.0, read_bytes) * 1e9,
          Median(plain) * 1e9};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: level_read_bench DATA_DIR [rounds]\n");
    return 2;
  }
  const fs::path data = fs::absolute(argv[1]);
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  std::string dir = (fs::temp_directory_path() / "lumano-level-read-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  fs::create_directory(fs::path(dir) / "sokoban");
  if (chdir(dir.c_str()) != 0) return 1;
  const char* path = "sokoban/lvl1.txt";

  struct Case {
    const char* name;
    void (*make)(const fs::path& data, const char* path);
  };
  const Case cases[] = {
      {"shipped level 20",
       [](const fs::path& data, const char* path) {
         fs::copy_file(data / "sokoban" / "lvl20.txt", path, fs::copy_options::overwrite_existing);
       }},
      {"100 rows of 10,000",
       [](const fs::path&, const char* path) {
         std::ofstream(path, std::ios::binary) << [] {
           std::string text;
           for (int r = 0; r < 100; ++r) text += std::string(10000, '#') + "\n";
           return text;
         }();
       }},
      {"20,000 rows of 50",
       [](const fs::path&, const char* path) {
         std::ofstream(path, std::ios::binary) << [] {
           std::string text;
           for (int r = 0; r < 20000; ++r) text += std::string(50, '.') + "\n";
           return text;
         }();
       }},
      {"one line of 100 MB",
       [](const fs::path&, const char* path) {
         std::ofstream out(path, std::ios::binary);
         const std::string block(1 << 20, '#');
         for (int i = 0; i < 100; ++i) out << block;
       }},
      {"2 GB of NUL, sparse",
       [](const fs::path&, const char* path) {
         std::ofstream(path, std::ios::binary | std::ios::trunc).close();
         fs::resize_file(path, std::uintmax_t{2} << 30);
       }},
  };
  std::printf("%-22s %12s %14s %12s %12s %7s\n", "file", "load (us)", "bytes read", "loader ns/B",
              "read ns/B", "ratio");
  int status = 0;
  for (const Case& c : cases) {
    c.make(data, path);
    try {
      const Figures f = Measure(path, rounds);
      std::printf("%-22s %12.1f %14.0f %12.3f %12.3f %6.2fx\n", c.name, f.load_us, f.bytes,
                  f.loader_ns, f.plain_ns, f.plain_ns > 0 ? f.loader_ns / f.plain_ns : 0);
    } catch (const con::RuntimeError& error) {
      std::printf("%-22s runtime error %d\n", c.name, error.code);
      status = 1;
    }
    std::fflush(stdout);
    fs::remove(path);
  }
  if (chdir("/") != 0) status = 1;
  fs::remove_all(dir);
  return status;
}
