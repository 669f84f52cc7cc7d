#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "accept_failure.h"

namespace devcontroller {
namespace {

TEST(AfterAcceptFailure, GoesOnUnlessTheListenerIsBroken) {
  const struct {
    int error;
    AfterAcceptFailure after;
  } cases[] = {
      {EINTR, AfterAcceptFailure::AcceptAgain},
      {ECONNABORTED, AfterAcceptFailure::AcceptAgain},
      {EPROTO, AfterAcceptFailure::AcceptAgain},
      {ENETUNREACH, AfterAcceptFailure::AcceptAgain},
      {EHOSTUNREACH, AfterAcceptFailure::AcceptAgain},
      // Too many open files, in the process or the system; no buffers, no memory: the limit
      // passes as connections end, so the controller pauses and goes on.
      {EMFILE, AfterAcceptFailure::PauseFirst},
      {ENFILE, AfterAcceptFailure::PauseFirst},
      {ENOBUFS, AfterAcceptFailure::PauseFirst},
      {ENOMEM, AfterAcceptFailure::PauseFirst},
      {EPERM, AfterAcceptFailure::PauseFirst},
      {EIO, AfterAcceptFailure::PauseFirst},
      {EBADF, AfterAcceptFailure::Stop},
      {EINVAL, AfterAcceptFailure::Stop},
      {ENOTSOCK, AfterAcceptFailure::Stop},
      {EFAULT, AfterAcceptFailure::Stop},
  };
  for (const auto& c : cases)
    EXPECT_EQ(afterAcceptFailure(c.error), c.after) << std::strerror(c.error);
}

}  // namespace
}  // namespace devcontroller
