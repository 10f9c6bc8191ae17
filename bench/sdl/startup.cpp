// Start-up: from exec to the first presented frame, ours against a bare SDL2 program that opens
// the same subsystems, window and renderer. Median of several runs each.
#include <cstring>

#include "common.h"

namespace {

// Runs the program and returns the microseconds from exec to its "first-frame" line, or -1.
double run(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::vector<char*> argv;
  std::vector<std::string> a = args;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  pid_t pid = 0;
  int64_t t0 = bench::monoUs();
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return -1;
  }
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  auto at = out.find("first-frame ");
  if (at == std::string::npos) return -1;
  return static_cast<double>(std::atoll(out.c_str() + at + 12) - t0);
}

}  // namespace

int main(int argc, char** argv) {
  bench::XServer x;
  std::string pack = bench::packDir(argc, argv);
  int runs = 9;
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("DRAVILO_REPORT_FIRST_FRAME", "1", 1);
  std::string data = (std::filesystem::temp_directory_path() / "dravilo-bench-startup").string();
  std::vector<double> bare, ours;
  run({BARE_START});  // warm the file cache for both
  run({DRAVILO_BIN, "--pack", pack, "--data-dir", data});
  for (int i = 0; i < runs; ++i) {
    bare.push_back(run({BARE_START}));
    ours.push_back(run({DRAVILO_BIN, "--pack", pack, "--data-dir", data}));
  }
  double b = bench::median(bare), o = bench::median(ours);
  std::printf("start-up, exec to first presented frame (median of %d, pack %s):\n", runs, pack.c_str());
  std::printf("  bare SDL2  %8.1f ms\n  dravilo    %8.1f ms\n  ratio      %8.2f (goal <= 1.5)\n", b / 1000, o / 1000,
              b > 0 ? o / b : 0);
  return b > 0 && o > 0 ? 0 : 1;
}
