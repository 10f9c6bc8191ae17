// Tap to sound: from an injected pointer event to the first non-silent sample the mixer hands
// the device (seen in a Mix_SetPostMix hook). Ours: the event goes through the app's loop, the
// show-all mapping, hit testing, the tap, rt::Sound and the mixer backend. The floor: a bare
// Mix_PlayChannel of the same decoded chunk. The first tap after launch and the tenth.
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include <SDL.h>
#include <SDL_mixer.h>

#include "common.h"
#include "platform/sdl/runner.h"
#include "runtime/container.h"
#include "runtime/shape.h"
#include "runtime/sound.h"

namespace {

std::atomic<bool> armed{false};
std::atomic<int64_t> heardUs{0};

void postMix(void*, Uint8* stream, int len) {
  if (!armed.load()) return;
  const Sint16* s = reinterpret_cast<const Sint16*>(stream);
  for (int i = 0; i < len / 2; ++i)
    if (std::abs(s[i]) > 64) {
      heardUs = bench::monoUs();
      armed = false;
      return;
    }
}

// Between taps: the sound stopped, then a pause of 100 ms plus a random part of one buffer, so
// that taps fall at every phase of the device's period and neither side is lucky.
std::mt19937 rngBare(7), rngOurs(7);
int64_t pauseUs(std::mt19937& rng) { return 100000 + std::uniform_int_distribution<int>(0, 10667)(rng); }

std::vector<double> bare(const std::string& file, int taps) {
  std::vector<double> out;
  SDL_Init(SDL_INIT_AUDIO);
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 256) != 0) return out;
  Mix_AllocateChannels(64);
  Mix_Chunk* c = Mix_LoadWAV(file.c_str());
  Mix_SetPostMix(postMix, nullptr);
  for (int i = 0; i < taps && c; ++i) {
    heardUs = 0;
    armed = true;
    int64_t t0 = bench::monoUs();
    Mix_PlayChannel(-1, c, 0);
    while (armed) std::this_thread::sleep_for(std::chrono::microseconds(100));
    out.push_back((heardUs - t0) / 1000.0);
    Mix_HaltChannel(-1);
    std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(rngBare)));
  }
  Mix_SetPostMix(nullptr, nullptr);
  if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return out;
}

// `speed`: the learner's speech speed; below 1 the tone plays from its slowed copy, made on
// the mixer's worker when the speed is set (the taps wait until it is ready).
std::vector<double> ours(const std::string& packDir, int taps, double speed = 1) {
  std::vector<double> out;
  auto lib = std::make_shared<rt::Library>();
  lib->baseDir = packDir;
  lib->sounds["tone"] = rt::SoundInfo{"audio/tone.ogg", 1000};
  sdl::RunOptions o;
  o.dataDir = (std::filesystem::temp_directory_path() / "dravilo-bench-tap").string();
  // A button-sized shape that sounds the tone when tapped.
  o.root = [] {
    auto button = std::make_shared<rt::Container>();
    auto s = std::make_shared<rt::Shape>();
    s->w = 300;
    s->h = 200;
    s->x = 225;
    s->y = 567;
    s->fill = rt::Color{42, 157, 143, 255};
    button->addChild(s);
    rt::DisplayObject* me = button.get();
    button->on(rt::ev::TAP, "play", [me](rt::Event&) {
      rt::Player& player = *me->player();
      player.stopAllSounds();
      rt::Sound("tone").play(player.platform().audio);
    });
    return button;
  };
  sdl::AppRunner runner(lib, o);
  if (!runner.start() || !runner.audio().deviceOpen()) return out;
  for (int i = 0; i < 20; ++i) runner.step(10);  // first frame, then idle
  runner.player().setSpeechSpeed(speed);
  for (int i = 0; i < 500 && !runner.audio().ready("tone"); ++i) runner.step(10);
  Mix_SetPostMix(postMix, nullptr);
  sdl::ShowAll v = runner.window().view();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(runner.window().sdl(), &ww, &wh);
  double kx = static_cast<double>(ww) / v.outW, ky = static_cast<double>(wh) / v.outH;
  int x = static_cast<int>((v.ox + 375 * v.scale) * kx), y = static_cast<int>((v.oy + 667 * v.scale) * ky);
  for (int i = 0; i < taps; ++i) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = runner.window().id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_Event u = e;
    u.type = SDL_MOUSEBUTTONUP;
    u.button.state = SDL_RELEASED;
    heardUs = 0;
    armed = true;
    int64_t t0 = bench::monoUs();
    SDL_PushEvent(&e);
    SDL_PushEvent(&u);
    while (armed && bench::monoUs() - t0 < 2000000) runner.step(1);
    if (armed) {
      armed = false;
      std::fprintf(stderr, "tap %d was not heard\n", i + 1);
      return {};
    }
    out.push_back((heardUs - t0) / 1000.0);
    runner.player().stopAllSounds();
    int64_t until = bench::monoUs() + pauseUs(rngOurs);
    while (bench::monoUs() < until) runner.step(static_cast<int>(std::max<int64_t>(0, until - bench::monoUs()) / 1000));
  }
  Mix_SetPostMix(nullptr, nullptr);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bench::XServer x;
  if (!std::getenv("SDL_AUDIODRIVER")) {
    // No sound card here: the disk driver runs at the device's pace and writes nowhere.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  }
  std::string pack = FIXTURE_PACK_DIR;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--tone-pack") pack = argv[i + 1];
  const int taps = 41;
  auto b = bare(pack + "/audio/tone.ogg", taps);
  auto o = ours(pack, taps);
  auto half = ours(pack, taps, 0.5);
  if (b.size() != taps || o.size() != taps || half.size() != taps) {
    std::fprintf(stderr, "no audio device for the benchmark\n");
    return 1;
  }
  std::printf("tap to first non-silent sample (%s driver, 22.05 kHz mono, 256-frame buffer = %.1f ms):\n",
              std::getenv("SDL_AUDIODRIVER"), 256 * 1000.0 / 22050);
  std::printf("               first tap   tenth tap   median of %d\n", taps);
  std::printf("  bare mixer   %7.2f ms  %7.2f ms  %7.2f ms\n", b[0], b[9], bench::median(b));
  std::printf("  dravilo      %7.2f ms  %7.2f ms  %7.2f ms\n", o[0], o[9], bench::median(o));
  std::printf("  ratio        %7.2f     %7.2f     %7.2f    (goal <= 1.5)\n", o[0] / b[0], o[9] / b[9],
              bench::median(o) / bench::median(b));
  std::printf("  dravilo 0.5x %7.2f ms  %7.2f ms  %7.2f ms  (goal: within 2 ms of 1x; %+.2f ms)\n", half[0], half[9],
              bench::median(half), bench::median(half) - bench::median(o));
  return 0;
}
