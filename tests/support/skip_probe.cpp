// Tests that skip, and nothing else: the kit's own table (kit_test.sh) runs them with and without
// CI=true to prove the C++ skip policy (skip.h). Not a suite of its own: CTest never runs it.
#include "skip.h"

TEST(SkipPolicy, MustRun) { HOV_SKIP("no wine here"); }

TEST(SkipPolicy, NotAsked) { HOV_NOT_ASKED("run by tests/windows/run.sh"); }
