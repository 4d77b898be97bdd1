#pragma once

namespace testing_support {

// A socket that listens on `host` (an IPv4 address of this machine) at `port`, or at a free port
// when that is 0; it gives the port in `port`.
int ListenOn(const char* host, int* port);

// A socket connected to `port` of `host`; -1 when nothing listens there.
int ConnectTo(const char* host, int port);

}  // namespace testing_support
