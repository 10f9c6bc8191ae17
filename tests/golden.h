#pragma once
// Draw lists compared as text with golden files: a changed list shows line by line what is
// drawn differently. DRAVILO_UPDATE_GOLDEN=1 writes the files afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/draw.h"

namespace golden {

inline void expectList(const std::string& dir, const std::string& name, const rt::DrawList& list) {
  const std::string file = dir + "/" + name + ".txt";
  const std::string got = rt::drawListText(list);
  if (const char* u = std::getenv("DRAVILO_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    std::ofstream(file) << got;
    return;
  }
  std::ifstream in(file);
  ASSERT_TRUE(in) << "no golden file " << file << "; the list is:\n" << got;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str()) << "draw list of '" << name << "'";
}

}  // namespace golden
