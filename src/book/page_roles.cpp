/*
 * Reads the page roles from the pack's table and tells which role a page has. The reader throws at
 * the first value that does not fit, so what it returns holds page numbers from 1 up, or 0 and an
 * empty list for what is not given.
 */
#include "book/page_roles.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

bool PageRoles::scrolls(int page) const { return std::find(scroll.begin(), scroll.end(), page) != scroll.end(); }

PageRoles::Role PageRoles::of(int page) const {
  // The order decides when a page has two roles: one that is both `last` and in `scroll` is Last
  // and gets no scrolling.
  if (page == index) return Role::Index;
  if (page == last) return Role::Last;
  if (page == quiet) return Role::Quiet;
  if (page == globalStop) return Role::GlobalStop;
  return scrolls(page) ? Role::Scroll : Role::Plain;
}

PageRoles PageRoles::read(const rt::Library& lib) {
  PageRoles r;
  auto it = lib.tables.find("pageRoles");
  if (it == lib.tables.end()) return r;
  // With exceptions turned off, malformed text gives a discarded value, which is no object and so
  // ends in the error below.
  const nlohmann::json j = nlohmann::json::parse(it->second, nullptr, false);
  auto bad = [](const std::string& what) { throw std::runtime_error("pack table 'pageRoles': " + what); };
  if (!j.is_object()) bad("is not an object");
  auto page = [&](const char* key) {
    if (!j.contains(key)) return 0;
    if (!j[key].is_number_integer() || j[key].get<int>() < 1) bad(std::string("'") + key + "' is not a page number");
    return j[key].get<int>();
  };
  r.index = page("index");
  r.quiet = page("quiet");
  r.globalStop = page("globalStop");
  r.last = page("last");
  if (j.contains("scroll")) {
    if (!j["scroll"].is_array()) bad("'scroll' is not a list of pages");
    for (auto& p : j["scroll"]) {
      if (!p.is_number_integer() || p.get<int>() < 1) bad("'scroll' is not a list of pages");
      r.scroll.push_back(p.get<int>());
    }
  }
  return r;
}
