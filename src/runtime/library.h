#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "runtime/symbol.h"

namespace rt {

class DisplayObject;
class Player;

struct SoundInfo {
  std::string file;  // relative to the pack folder
  int ms = 0;
};

// The symbols of a content pack, and the classes linked to symbol names.
class Library {
 public:
  using Factory = std::function<std::shared_ptr<DisplayObject>(std::shared_ptr<const Symbol>)>;

  int fps = 24;
  double stageW = 750, stageH = 1334;
  Color stageColor{255, 255, 255, 255};
  std::string root = "main";
  std::string baseDir;  // the pack folder
  std::map<std::string, std::string> fonts;  // role name -> file relative to baseDir
  std::map<std::string, SoundInfo> sounds;
  // The pack's data tables by name, each the JSON text the pack gave: the app reads those it
  // knows (its wiring rows, its page roles); the runtime none.
  std::map<std::string, std::string> tables;

  void add(std::shared_ptr<Symbol> s) {
    s->library = this;
    symbols_[s->name] = std::move(s);
  }
  std::shared_ptr<const Symbol> find(const std::string& name) const;
  const std::unordered_map<std::string, std::shared_ptr<Symbol>>& symbols() const { return symbols_; }
  // The symbol placed under an instance name on the timeline of symbol `in` (on `frame`, or on
  // any frame when 0); "" when none.
  std::string symbolOfInstance(const std::string& in, const std::string& instance, int frame = 0) const;

  // Links a C++ class to a symbol name: instances of the symbol are made by `f`.
  void link(const std::string& symbolName, Factory f) { factories_[symbolName] = std::move(f); }
  template <class T>
  void link(const std::string& symbolName) {
    link(symbolName, [](std::shared_ptr<const Symbol> s) { return std::make_shared<T>(std::move(s)); });
  }
  bool linked(const std::string& symbolName) const { return factories_.count(symbolName) > 0; }

  // A new instance of the symbol (its linked class, else a plain Clip or Button); null when
  // the library has no such symbol.
  std::shared_ptr<DisplayObject> create(const std::string& symbolName) const;
  // How many instances are being made now, one inside the other (a clip makes its children
  // as it is made).
  int making() const { return making_; }

  // The player that runs this library's symbols now (null when none does): what a clip made
  // from one of them reaches before it is on the stage. One player at a time runs a library.
  Player* player() const { return player_; }
  void setPlayer(Player* p) { player_ = p; }

 private:
  Player* player_ = nullptr;
  mutable int making_ = 0;
  std::unordered_map<std::string, std::shared_ptr<Symbol>> symbols_;
  std::unordered_map<std::string, Factory> factories_;
};

}  // namespace rt
