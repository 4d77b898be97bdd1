/*
 * Turns a site's size as text into numbers, refusing text with anything left over.
 */
#include "bench/site/site_shape.h"

#include <cstdio>

std::optional<SiteShape> SiteShape::Parse(const std::string& text) {
  SiteShape shape;
  int used = 0;
  if (std::sscanf(text.c_str(), "%dx%dx%d%n", &shape.servers, &shape.queues, &shape.jobs, &used) != 3) {
    shape = SiteShape{};
    if (std::sscanf(text.c_str(), "%d%n", &shape.servers, &used) != 1) return std::nullopt;
  }
  // For "10x5" the second scan uses 2 of 4 characters, so it is refused.
  if (used != static_cast<int>(text.size()) || shape.servers < 1 || shape.queues < 1 || shape.jobs < 0)
    return std::nullopt;
  return shape;
}
