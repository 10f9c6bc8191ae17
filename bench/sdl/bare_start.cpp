// The floor for start-up: a bare SDL2 program that initialises the same subsystems as the app
// (video, events, audio through SDL_mixer, SDL_ttf), opens a window of the same size with the
// same renderer flags, presents one frame and says when.
#include <time.h>

#include <algorithm>
#include <cstdio>

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_AUDIO) != 0) return 1;
  TTF_Init();
  Mix_Init(MIX_INIT_OGG);
  Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 256);
  SDL_Rect usable{0, 0, 800, 900};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 800, 900};
  int h = std::max(320, static_cast<int>(usable.h * 0.9)), w = h * 750 / 1334;
  SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!win) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_SetRenderDrawColor(r, 253, 246, 227, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  std::printf("first-frame %lld\n", static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000);
  std::fflush(stdout);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  Mix_CloseAudio();
  TTF_Quit();
  SDL_Quit();
  return 0;
}
