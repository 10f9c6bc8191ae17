#include "practice/register.h"

#include "practice/drill.h"
#include "practice/match_game.h"

namespace practice {

void registerClasses(rt::Library& lib) {
  lib.link("m4", [](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<Drill>(std::move(s), 30, "mcAlifBaTaSnd", true); });
  lib.link("m4matra", [](std::shared_ptr<const rt::Symbol> s) { return std::make_shared<Drill>(std::move(s), 13, "mcSound1", false); });
  lib.link<GameContainer>("mcGameContainer");
  lib.link<MatchGame>("mcMatchGame");
  lib.link<Card>("mcBox");
  lib.link<CardFun>("mcFun");
}

}  // namespace practice
