/*
 * Links the symbol names to the classes that play them, passing on the shared state except to
 * CardFun, whose constructor takes only the symbol.
 */
#include "practice/register.h"

#include "practice/drill.h"
#include "practice/match_game.h"

namespace practice {

void registerClasses(rt::Library& lib, AppState& state) {
  linkWithState<Drill>(lib, "m4", state, 30, std::string("mcAlifBaTaSnd"), true);
  linkWithState<Drill>(lib, "m4matra", state, 13, std::string("mcSound1"), false);
  linkWithState<GameContainer>(lib, "mcGameContainer", state);
  linkWithState<MatchGame>(lib, "mcMatchGame", state);
  linkWithState<Card>(lib, "mcBox", state);
  lib.link<CardFun>("mcFun");
}

}  // namespace practice
