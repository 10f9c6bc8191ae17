// The local store's file reader: any bytes on disk give a store that opens, reads and writes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("dravilo-fuzz-store-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / "Dravilo_free.json", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::FileStoreProvider stores(dir);
  auto s = stores.open("Dravilo_free");
  if (auto v = s->get("arrBookMe")) (void)v->dump();
  s->set("arrBookMe", nlohmann::json::array({false, true}));
  if (!s->flush()) __builtin_trap();
  // What was written reads back.
  auto again = stores.open("Dravilo_free");
  auto v = again->get("arrBookMe");
  if (!v || *v != nlohmann::json::array({false, true})) __builtin_trap();
  return 0;
}
