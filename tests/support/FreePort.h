#pragma once
// A TCP port on 127.0.0.1 that nobody listens on at the moment of the call, for
// programs that want a port number on their command line (icecast2). The port
// is released before returning, so another process may take it first: callers
// retry with a new port when their program fails to bind. Servers of our own
// bind port 0 instead. Thread-safe; throws std::system_error when no socket can
// be made.

namespace zkxtest {

int freeLoopbackPort();

}  // namespace zkxtest
