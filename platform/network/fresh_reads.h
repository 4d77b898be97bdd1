#pragma once

namespace network {

// While one lives, a network that keeps what it last saw of a queue asks the queue itself
// instead: a command the user gave decides on what the queue holds now. Only commands use it;
// the update pass never does, since it must not wait for a print server.
class FreshReads {
 public:
  FreshReads();
  ~FreshReads();
  FreshReads(const FreshReads&) = delete;
  FreshReads& operator=(const FreshReads&) = delete;
};

bool ReadsMustBeFresh();

}  // namespace network
