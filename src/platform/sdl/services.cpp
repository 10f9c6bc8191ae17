/*
 * Puts the app's questions, notifications, links and shared pictures in front of the user of a
 * Linux desktop. A question goes to a child process running messageBoxMain, which prints the
 * chosen button's index into a pipe that ChildMessageBox::poll reads; with no program set, or when
 * the child cannot be started, it waits in the ModalQueue and then holds the loop while the box is
 * up. No thread is started here, so answers, due notifications and finished children are noticed
 * when the main loop calls in. Pending notifications are kept in memory and written to a JSON file
 * after a change, so they outlast the run.
 */
#include "platform/sdl/services.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/notifications.h"

extern char** environ;

namespace sdl {

using nlohmann::json;

// The path is made absolute first, since a file URL has no current folder to be relative to. Dots
// are folded in the text alone, so /a/./b/../c.png becomes /a/c.png and links are not followed.
std::string fileUrl(const std::filesystem::path& p) {
  return "file://" + percentEncode(std::filesystem::absolute(p).lexically_normal().string(), "/");
}

// Walks PATH piece by piece. With "/usr/bin:/bin" (13 characters) the pieces end at 8 and 13;
// start then becomes 14, past the size, and the loop ends. Empty pieces, which a shell would take
// as the current folder, are skipped.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string all(path);
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string dir = all.substr(start, end - start);
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// True means that the program was started, not that it succeeded: its exit status is thrown away
// in reap(). The name is looked up on PATH.
bool ChildPrograms::spawn(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // The pointers borrow the strings of argv, which outlive the call; posix_spawnp takes char* but
  // does not write through it.
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Collects children that ended since the last call, so that they do not pile up as zombies.
  reap();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  // Reaped later, without blocking the loop: we do not wait for the program's answer.
  pids_.push_back(pid);
  return true;
}

void ChildPrograms::reap() {
  // With WNOHANG, waitpid gives 0 while the child runs, which keeps the entry. Its pid (ended) or
  // -1 (no such child) drops it.
  std::erase_if(pids_, [](pid_t p) {
    int status = 0;
    return ::waitpid(p, &status, WNOHANG) != 0;
  });
}

// Runs until the queue is empty and tells whether anything ran; AppRunner::step then repaints and
// catches up on the time the boxes took.
bool ModalQueue::run() {
  bool any = false;
  while (!q_.empty()) {
    // Taken off the queue before the call, so that a job may post another: that one runs in this
    // same pass and the queue is never changed under a job still in it.
    auto f = std::move(q_.front());
    q_.pop_front();
    f();
    any = true;
  }
  return any;
}

// Blocks until the box closes. Gives the chosen button's index in `buttons`, or -1 when the box
// could not be shown.
int showMessageBox(SDL_Window* parent, bool dark, const std::string& title, const std::string& message,
                   const std::vector<std::string>& buttons) {
  std::vector<SDL_MessageBoxButtonData> bs;
  // SDL lays the buttons out in reverse order on X11; give them so that the first reads first.
  for (int i = static_cast<int>(buttons.size()) - 1; i >= 0; --i) {
    // The id is the index in `buttons`, so the reversed order does not change the answer. For
    // {Yes, No}, No goes in first with id 1 and the Escape key, then Yes with id 0 and Return. A
    // single button gets both keys.
    Uint32 flags = 0;
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (i == static_cast<int>(buttons.size()) - 1) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    bs.push_back({flags, i, buttons[static_cast<size_t>(i)].c_str()});
  }
  SDL_MessageBoxColorScheme darkScheme{{
      {32, 33, 36},     // background
      {232, 234, 237},  // text
      {95, 99, 104},    // button border
      {60, 64, 67},     // button background
      {138, 180, 248},  // button selected
  }};
  SDL_MessageBoxData d{};
  d.flags = SDL_MESSAGEBOX_INFORMATION;
  d.window = parent;
  d.title = title.c_str();
  d.message = message.c_str();
  d.numbuttons = static_cast<int>(bs.size());
  d.buttons = bs.data();
  // Null leaves the colours to SDL.
  d.colorScheme = dark ? &darkScheme : nullptr;
  int chosen = -1;
  if (SDL_ShowMessageBox(&d, &chosen) != 0) {
    std::fprintf(stderr, "dravilo: cannot show a dialog: %s\n", SDL_GetError());
    return -1;
  }
  return chosen;
}

// False means that no box was started and onAnswer will not be called, so the caller can fall back
// to the queue. On true, onAnswer is called from a later poll(), or dropped by close().
bool ChildMessageBox::start(bool dark, const std::string& title, const std::string& message,
                            const std::vector<std::string>& buttons, std::function<void(int)> onAnswer) {
  if (open() || program_.empty()) return false;
  // Read before the fork: the child compares it with getppid() to learn whether the app is still
  // there.
  const pid_t parent = ::getpid();
  // messageBoxMain reads these by position: 2 is the app's pid, 3 the dark flag, 4 the title, 5
  // the message, and the buttons start at 6. The whole array is built before the fork, because the
  // child must not allocate.
  std::vector<std::string> args{program_, kMessageBoxArg, std::to_string(parent), dark ? "1" : "0", title, message};
  args.insert(args.end(), buttons.begin(), buttons.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  // Both ends close at exec, so other programs do not inherit them. The copy that dup2 puts on the
  // child's stdout does not carry the flag and stays open for the answer.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) {
    // Only async-signal-safe calls until exec. A group of its own, so that the box and the
    // process SDL forks to draw it go together; told when the app dies, however it dies.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // An app that died before prctl was called sends no death signal; a changed parent gives that
    // away.
    if (::getppid() != parent) ::_exit(1);
    ::dup2(fds[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);  // as the child does, whichever runs first
  ::close(fds[1]);
  ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  fd_ = fds[0];
  got_.clear();
  onAnswer_ = std::move(onAnswer);
  return true;
}

// True just once per box, in the call that finds the child ended. It does not block, as the read
// end is non-blocking and waitpid has WNOHANG.
bool ChildMessageBox::poll() {
  if (!open()) return false;
  char buf[64];
  ssize_t n;
  while ((n = ::read(fd_, buf, sizeof buf)) > 0) got_.append(buf, static_cast<size_t>(n));
  int status = 0;
  // The child may write its answer and end between the read above and this call, so the pipe is
  // read once more after it is known to have ended.
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
  while ((n = ::read(fd_, buf, sizeof buf)) > 0) got_.append(buf, static_cast<size_t>(n));
  ::close(fd_);
  // Cleared before the callback runs, which may then start another box on this object.
  fd_ = -1;
  pid_ = 0;
  int index = -1;
  char* end = nullptr;
  long v = std::strtol(got_.c_str(), &end, 10);
  // "1\n" with exit status 0 gives 1. No digits, a signal or another status (127 when exec failed)
  // gives -1.
  if (end != got_.c_str() && WIFEXITED(status) && WEXITSTATUS(status) == 0) index = static_cast<int>(v);
  else std::fprintf(stderr, "dravilo: the dialog ended without an answer\n");
  auto done = std::move(onAnswer_);
  onAnswer_ = nullptr;
  if (done) done(index);
  return true;
}

// Ends the box without an answer: the callback is dropped, not called. The group is killed first,
// then the child itself in case the group does not exist.
void ChildMessageBox::close() {
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int status = 0;
    // A signal can interrupt the wait; without the retry the child would stay a zombie.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (fd_ >= 0) ::close(fd_);
  pid_ = 0;
  fd_ = -1;
  onAnswer_ = nullptr;
}

namespace {
// The box's process ends with its group: itself and the process SDL forks to draw the box.
void endGroup(int) { ::kill(0, SIGKILL); }
void endSelf(int) { ::_exit(1); }
}  // namespace

// The other end of ChildMessageBox::start. Seven arguments mean at least one button. The early
// returns are non-zero, which poll() takes as no answer; a box that failed to show still exits
// with 0 and prints -1.
int messageBoxMain(int argc, char** argv) {
  if (argc < 7) return 2;
  struct sigaction sa {};
  // Only a group of its own may be ended whole (never the app's).
  sa.sa_handler = ::getpgrp() == ::getpid() ? endGroup : endSelf;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGHUP, &sa, nullptr);
  // A mask is inherited across exec: the signal that says the app died must get through.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  // The app may have died before the signal that says so was asked for.
  if (::getppid() != static_cast<pid_t>(std::strtol(argv[2], nullptr, 10))) return 1;
  std::vector<std::string> buttons(argv + 6, argv + argc);
  int i = showMessageBox(nullptr, std::string(argv[3]) == "1", argv[4], argv[5], buttons);
  std::printf("%d\n", i);
  std::fflush(stdout);
  return 0;
}

// onDismiss gets the label of the chosen button, or an empty string when none was chosen. A
// request made while the child's box is up is dropped and its onDismiss is not called.
void SdlDialog::show(const std::string& title, const std::string& message, const std::string& yes,
                     const std::string& no, std::function<void(const std::string&)> onDismiss) {
  std::vector<std::string> buttons{yes};
  if (!no.empty()) buttons.push_back(no);
  if (!program_.empty()) {
    if (waiting()) return;  // one confirmation at a time
    if (!child_) child_ = std::make_unique<ChildMessageBox>(program_);
    if (child_->start(dark_, title, message, buttons, [buttons, onDismiss](int i) {
          std::string answer = i >= 0 && i < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(i)] : "";
          if (onDismiss) onDismiss(answer);
        }))
      return;
  }
  // Runs later from ModalQueue::run, so the strings and the callback are captured by value.
  q_.post([this, title, message, buttons, onDismiss] {
    int i = showMessageBox(parent_, dark_, title, message, buttons);
    std::string answer = i >= 0 && i < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(i)] : "";
    if (onDismiss) onDismiss(answer);
  });
}

FileNotifications::FileNotifications(std::filesystem::path dir, const rt::Clock& clock)
    : file_(std::move(dir) / "notifications.json"), clock_(clock) {
  load();
}

// Whatever goes wrong, pending_ is left empty and the file untouched, so the app still starts.
// Size and nesting are checked before the parser sees the text.
void FileNotifications::load() {
  pending_.clear();
  platform::FileText got = platform::readSmallFile(file_, 64 * 1024);
  if (got.status == platform::FileText::Status::Missing) return;
  if (!got.ok()) {
    std::fprintf(stderr, "dravilo: ignoring %s: %s\n", file_.string().c_str(), got.why.c_str());
    return;
  }
  if (platform::jsonNesting(got.text, 9) > 8) {
    std::fprintf(stderr, "dravilo: ignoring unreadable %s: nested too deeply\n", file_.string().c_str());
    return;
  }
  // The false turns exceptions off: bad text comes back as a discarded value.
  json j = json::parse(got.text, nullptr, false);
  if (j.is_discarded()) {
    std::fprintf(stderr, "dravilo: ignoring unreadable %s: it is not valid JSON\n", file_.string().c_str());
    return;
  }
  std::vector<std::string> complaints;
  pending_ = platform::readNotifications(j, &complaints);
  for (const auto& c : complaints) std::fprintf(stderr, "dravilo: %s: %s\n", file_.string().c_str(), c.c_str());
}

bool FileNotifications::save() const {
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // Under the folder's lock, as the stores are written: two copies do not write at once.
  platform::FolderLock lock(file_.parent_path());
  if (!lock.held()) return false;
  // The replace handler puts U+FFFD in place of invalid UTF-8, where dump would otherwise throw.
  return platform::writeFileAtomic(
      file_, platform::notificationsJson(pending_).dump(2, ' ', false, json::error_handler_t::replace) + '\n');
}

void FileNotifications::cancelAll() {
  pending_.clear();
  save();
}

// An id is pending at most once after this: scheduling it again replaces the earlier entry.
void FileNotifications::schedule(const platform::Notification& n) {
  std::erase_if(pending_, [&](const platform::Notification& p) { return p.id == n.id; });
  pending_.push_back(n);
  save();
}

// Wall-clock milliseconds of the earliest pending entry, or -1 when there is none.
int64_t FileNotifications::nextDueMs() const {
  int64_t best = -1;
  for (auto& n : pending_)
    if (best < 0 || n.dueMs < best) best = n.dueMs;
  return best;
}

int FileNotifications::deliverDue() {
  // Read once, so that the copy into `due` and the erase below agree on which entries are due.
  int64_t now = clock_.wallMs();
  std::vector<platform::Notification> due;
  for (auto& n : pending_)
    if (n.dueMs <= now) due.push_back(n);
  shown_.reap();
  if (due.empty()) return 0;
  // Removed and saved before being shown, so an app that ends halfway does not show them again at
  // its next start.
  std::erase_if(pending_, [&](const platform::Notification& p) { return p.dueMs <= now; });
  save();
  // Looked up at the first delivery and kept for the life of the process.
  static const bool haveNotifySend = onPath("notify-send");
  for (auto& n : due) {
    if (haveNotifySend) {
      std::vector<std::string> argv{"notify-send", "--app-name=Dravilo"};
      argv.push_back(n.title.empty() ? std::string("Dravilo") : n.title);
      argv.push_back(n.message);
      shown_.spawn(argv);
    }
    // Called once per due entry, even without notify-send. The loop goes over a copy, so the
    // callback may schedule or cancel.
    if (onReceived) onReceived();
  }
  return static_cast<int>(due.size());
}

DesktopServices::DesktopServices(std::filesystem::path dataDir, PngWriter png, bool haveVideo)
    : dir_(std::move(dataDir)), png_(std::move(png)), video_(haveVideo) {}

// The request is recorded in memory and as one line of JSON before anything is opened, so it is on
// record even without video or when SDL fails.
bool DesktopServices::open(const std::string& url, const std::string& target) {
  opened_.push_back({url, target});
  platform::appendToRegularFile(
      dir_ / "opened.jsonl",
      json{{"url", url}, {"target", target}}.dump(-1, ' ', false, json::error_handler_t::replace) + '\n');
  if (!video_) return false;
  if (SDL_OpenURL(url.c_str()) != 0) {
    std::fprintf(stderr, "dravilo: cannot open %s: %s\n", url.c_str(), SDL_GetError());
    return false;
  }
  return true;
}

bool DesktopServices::compose(const std::string& to, const std::string& subject, const std::string& body) {
  return open(mailtoUrl(to, subject, body), "mail");
}

bool DesktopServices::share(const std::string& subject, const std::string& message,
                            std::shared_ptr<const platform::Image> picture) {
  // "A" and "B" give "A\nB"; when one is empty the other stands alone, without a line break.
  std::string text = subject.empty() ? message : message.empty() ? subject : subject + "\n" + message;
  bool ok = true;
  if (video_ && !text.empty()) ok = SDL_SetClipboardText(text.c_str()) == 0;
  if (picture && png_) {
    ++shares_;
    auto file = dir_ / ("share-" + std::to_string(shares_) + ".png");
    // Written beside and renamed into place: whatever stands at the name (a FIFO, a link) is
    // replaced, never written through.
    auto tmp = file;
    tmp += ".tmp";
    ::unlink(tmp.c_str());
    if (!png_(*picture, tmp.string()) || ::rename(tmp.c_str(), file.c_str()) != 0) {
      ::unlink(tmp.c_str());
      return false;
    }
    // The result is not used: share() answers for the clipboard and the written picture, not for
    // the viewer.
    open(fileUrl(file), "share");
  }
  return ok;
}

void DesktopServices::keepAwake(bool on) {
  if (!video_) return;
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void DesktopServices::debug(const std::string& line) { std::fprintf(stderr, "dravilo: %s\n", line.c_str()); }

SdlRatePrompt::SdlRatePrompt(ModalQueue& q, platform::StoreProvider* stores, platform::UrlOpener* browser,
                             const rt::Clock& clock, SDL_Window* parent, std::string defaultAppId,
                             std::string program)
    : q_(q),
      program_(std::move(program)),
      counts_(stores, clock),
      browser_(browser),
      parent_(parent),
      defaultAppId_(std::move(defaultAppId)) {}

void SdlRatePrompt::prompt() {
  if (counts_.launch()) ask();
}

void SdlRatePrompt::significantEvent() {
  if (counts_.event()) ask();
}

// Tries the child process first and the queue second, as SdlDialog::show does; both end in
// answered().
void SdlRatePrompt::ask() {
  if (child_ && child_->open()) return;  // already asking
  const platform::RateSettings& s = counts_.settings();
  const std::vector<std::string> buttons = counts_.buttons();
  if (!program_.empty()) {
    if (!child_) child_ = std::make_unique<ChildMessageBox>(program_);
    if (child_->start(false, s.title, s.message, buttons, [this](int i) { answered(i); })) return;
  }
  q_.post([this, buttons] {
    // Asked again because time passes between posting and running: an earlier answer may have
    // settled the matter.
    if (!due()) return;
    const platform::RateSettings& s = counts_.settings();
    answered(showMessageBox(parent_, false, s.title, s.message, buttons));
  });
}

void SdlRatePrompt::answered(int i) {
  // Rate opens the store page; "Maybe another time", or the box closed otherwise, asks again
  // after the reminding days; never, never.
  if (counts_.answered(i) && browser_) browser_->open(storeUrl(), "_blank");
}

}  // namespace sdl
