// An idle app uses almost no CPU: the app is opened on a page, left to settle, then its CPU time
// is read from /proc over a few seconds in which nothing happens.
#include <fstream>
#include <sstream>
#include <thread>

#include "common.h"

namespace {

// User plus system time of a process, in seconds.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::string f;
  long long ut = 0, st = 0;
  for (int i = 3; i <= 15 && rest >> f; ++i) {
    if (i == 14) ut = std::atoll(f.c_str());
    if (i == 15) st = std::atoll(f.c_str());
  }
  return static_cast<double>(ut + st) / sysconf(_SC_CLK_TCK);
}

}  // namespace

int main(int argc, char** argv) {
  bench::XServer x;
  std::string pack = bench::packDir(argc, argv);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string data = (std::filesystem::temp_directory_path() / "dravilo-bench-idle").string();
  std::vector<std::string> a{DRAVILO_BIN, "--pack", pack, "--data-dir", data, "--page", "1", "--mute"};
  std::vector<char*> args;
  for (auto& s : a) args.push_back(s.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return 1;
  std::this_thread::sleep_for(std::chrono::seconds(4));  // the page opens, its narration ends
  double c0 = cpuSeconds(pid);
  const double span = 15;  // CPU time is counted in 10 ms ticks: long enough to read 0.1 %
  std::this_thread::sleep_for(std::chrono::duration<double>(span));
  double c1 = cpuSeconds(pid);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  std::printf("idle on page 1 (pack %s): %.2f%% of one CPU over %.0f s (%.1f ms of CPU a second)\n", pack.c_str(),
              100 * (c1 - c0) / span, span, 1000 * (c1 - c0) / span);
  return c0 >= 0 && c1 >= 0 ? 0 : 1;
}
