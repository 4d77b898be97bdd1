#pragma once

#include <cups/cups.h>

namespace ipp {

// libcups keeps every name and text of every IPP message in one pool behind one lock of its own,
// taken for each string made or freed. Threads that read big answers at once spend most of their
// time waking one another on that lock; a whole answer read or freed under this one takes it once
// for the answer, and libcups' own is then mostly free.

// Reads a message from memory through libcups' `ippReadIO` with `read` as its callback.
ipp_state_t ReadMessageAlone(void* source, ipp_iocb_t read, ipp_t* message);
// Frees a message.
void FreeMessageAlone(ipp_t* message);

}  // namespace ipp
