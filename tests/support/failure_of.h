#pragma once

#include "control/NWPrtQAdmLib_TLB.h"

#include <QString>

namespace testing_support {

// The message of the control's failure that `call` throws; empty when it throws none.
template <typename Call>
QString FailureOf(Call&& call) {
  try {
    call();
  } catch (const NWPrtQAdmLib_TLB::EPrintQueueError& failure) {
    return failure.Message();
  }
  return {};
}

}  // namespace testing_support
