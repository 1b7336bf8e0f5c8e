#pragma once

namespace velkan::platform {

// Starts Winsock for the process the first time it is called; every call that opens a socket or
// asks the resolver calls it first. The process keeps it until it ends.
void StartWinsock();

} // namespace velkan::platform
