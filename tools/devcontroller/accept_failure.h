// What the development controller does when accepting a connection fails: most failures pass
// (the client gave up, a file or memory limit was reached for a moment), and the controller
// goes on serving the connections it has; only a listener that is itself broken ends it.
#pragma once

namespace devcontroller {

enum class AfterAcceptFailure {
  AcceptAgain,  // the failure concerned one connection only: take the next one at once
  PauseFirst,   // out of descriptors, buffers or memory: wait a little for connections to end
  Stop,         // the listening socket cannot be used: the controller cannot go on
};

/// What to do after accept() failed with this errno value.
AfterAcceptFailure afterAcceptFailure(int error);

}  // namespace devcontroller
