/*
 * Runs libcups' parser over a byte buffer through a read callback and returns the message as far
 * as it got, so malformed or truncated input can give a partial one.
 */
#pragma once

// An IPP message read by libcups from the fuzzer's bytes, as from a server, but from memory.

#include <cups/ipp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

using IppFromMemory = std::unique_ptr<ipp_t, decltype(&ippDelete)>;

inline IppFromMemory ReadIpp(const std::uint8_t* data, std::size_t size) {
  struct Source {
    const std::uint8_t* data;
    std::size_t left;
  } source{data, size};
  const auto read = [](void* context, ipp_uchar_t* buffer, size_t bytes) -> ssize_t {
    auto* from = static_cast<Source*>(context);
    // With 3 bytes left, a request for 8 gets 3 and the next gets 0.
    const std::size_t given = std::min(bytes, from->left);
    std::memcpy(buffer, from->data, given);
    from->data += given;
    from->left -= given;
    return static_cast<ssize_t>(given);
  };
  IppFromMemory message(ippNew(), &ippDelete);
  ipp_state_t state;
  // Stops once the attributes end, parsing fails or the bytes run out.
  do {
    state = ippReadIO(&source, read, 1, nullptr, message.get());
  } while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR && source.left > 0);
  return message;
}
