// The environment of every unit test: SDL's dummy drivers (unless the caller
// chose others), so that no test needs a display or a sound card, and the
// modules' state reset before and after each test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.h"

namespace {
class ResetAroundEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { fixture::reset_globals(); }
    void OnTestEnd(const ::testing::TestInfo&) override { fixture::reset_globals(); }
};

class UnitEnvironment : public ::testing::Environment {
public:
    UnitEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAroundEachTest);
    }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UnitEnvironment);
}  // namespace
