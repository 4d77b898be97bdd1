#pragma once

#include <optional>
#include <string>

// How big a site is: servers of queues of jobs each, written "1000x20x100"; a bare number of
// servers has 20 queues of 100 jobs each.
struct SiteShape {
  int servers = 1;
  int queues = 20;
  int jobs = 100;

  static std::optional<SiteShape> Parse(const std::string& text);
  long Queues() const { return static_cast<long>(servers) * queues; }
  long Jobs() const { return Queues() * jobs; }
  // The rows of the tree that shows the whole site: a row per queue and per job.
  long Rows() const { return Queues() * (jobs + 1); }
};
