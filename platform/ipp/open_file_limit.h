#pragma once

namespace ipp {

// Lets the process keep as many files open as the system allows it, not the 1,024 a session
// starts with: each watched server holds connections of its own, and a site of hundreds of
// servers holds thousands. The process waits on its sockets with poll(), never with select(),
// which is what the low default protects.
void RaiseOpenFileLimit();

}  // namespace ipp
