/*
 * Reads and frees IPP messages under one process-wide lock, so that no two of these calls overlap,
 * whatever threads make them.
 */
#include "platform/ipp/string_pool.h"

#include <mutex>

namespace ipp {
namespace {

std::mutex& PoolTurn() {
  static std::mutex turn;
  return turn;
}

}  // namespace

ipp_state_t ReadMessageAlone(void* source, ipp_iocb_t read, ipp_t* message) {
  const std::lock_guard turn(PoolTurn());
  ipp_state_t state = IPP_STATE_IDLE;
  // One call may return before the attributes are all read, so it is repeated until the data state
  // or an error.
  while ((state = ippReadIO(source, read, 1, nullptr, message)) != IPP_STATE_DATA && state != IPP_STATE_ERROR) {
  }
  return state;
}

void FreeMessageAlone(ipp_t* message) {
  if (!message) return;
  const std::lock_guard turn(PoolTurn());
  ippDelete(message);
}

}  // namespace ipp
