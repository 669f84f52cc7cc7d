#include "http/errors.h"

#include <gtest/gtest.h>

namespace http {
namespace {

TEST(PostError, NamesTheUrlAndTheCause) {
  EXPECT_EQ(postError("http://<nil>:8000/policy/", "dial tcp: lookup <nil>: no such host"),
            "Post \"http://<nil>:8000/policy/\": dial tcp: lookup <nil>: no such host");
}

}  // namespace
}  // namespace http
