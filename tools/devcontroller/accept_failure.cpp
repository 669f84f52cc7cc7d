#include "accept_failure.h"

#include <cerrno>

namespace devcontroller {

AfterAcceptFailure afterAcceptFailure(int error) {
  switch (error) {
    // Interrupted, or a connection that went away before it was taken; Linux also hands on
    // pending network errors of the new connection, which say nothing about the next one.
    case EINTR:
    case EAGAIN:
    case ECONNABORTED:
    case EPROTO:
    case ENOPROTOOPT:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENONET:
    case EOPNOTSUPP: return AfterAcceptFailure::AcceptAgain;
    // Not a listening socket, or not one any more: every further accept fails the same way.
    case EBADF:
    case EINVAL:
    case ENOTSOCK:
    case EFAULT: return AfterAcceptFailure::Stop;
    // EMFILE, ENFILE, ENOBUFS, ENOMEM, EPERM (a firewall rule), and whatever else: a limit of
    // the moment. Trying again at once would only spin until a connection ends.
    default: return AfterAcceptFailure::PauseFirst;
  }
}

}  // namespace devcontroller
