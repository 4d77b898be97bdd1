#pragma once

// What every fuzz target stops on besides the sanitizers: a broken promise of the code under test.

#include <cstdio>
#include <cstdlib>

#define FUZZ_REQUIRE(holds)                                                             \
  do {                                                                                  \
    if (!(holds)) {                                                                     \
      std::fprintf(stderr, "broken promise: %s (%s:%d)\n", #holds, __FILE__, __LINE__); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (false)
