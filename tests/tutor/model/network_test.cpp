#include "tutor/model/network.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "console/failure.h"
#include "support/reference_step.h"
#include "tutor/model/patterns.h"
#include "tutor/model/state_format.h"

namespace tutor {
namespace {

class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override { buildPatternTables(patterns); }

  // Spread wider than the random start by default, so the steps are not trivial.
  void randomWeights(double seed, float inputSpread = 3, float outputSpread = 5) {
    drawRandomWeights(network, seed);
    for (auto& row : network.inputLayerWeight)
      for (float& w : row) w *= inputSpread;
    for (auto& row : network.outputLayerWeight)
      for (float& w : row) w *= outputSpread;
  }

  Patterns patterns;
  Network network;
};

TEST_F(NetworkTest, AllZeroWeightsGiveOneHalfEverywhereAndOnlyPatternSevenWins) {
  for (int p = 1; p <= 7; ++p) {
    forwardPass(network, patterns, p);
    for (int m = 1; m <= 5; ++m) EXPECT_EQ(network.middleTransfer[m], 0.5f);
    EXPECT_EQ(network.middleTransfer[6], 1.0f);
    EXPECT_EQ(network.inputTransfer[4], 1.0f);
    for (int o = 1; o <= 7; ++o) {
      EXPECT_EQ(network.outputTransfer[o], 0.5f);
      EXPECT_EQ(network.outputError[o], o == p ? 0.5f : -0.5f);
    }
    EXPECT_EQ(winningOutput(network.outputTransfer), 7);
  }
}

TEST_F(NetworkTest, LearningStepFromZeroWeightsMatchesHandWorkedValues) {
  forwardPass(network, patterns, 1);
  learningStep(network);
  // y = 0.5: (y - y^2) x 4 = 1, so an output change is error x middle transfer.
  EXPECT_EQ(network.outputLayerChange[1][1], 0.25f);
  EXPECT_EQ(network.outputLayerChange[6][1], 0.5f);
  EXPECT_EQ(network.outputLayerChange[3][2], -0.25f);
  EXPECT_EQ(network.outputLayerChange[6][7], -0.5f);
  EXPECT_EQ(network.outputLayerWeight[1][1], 0.25f);
  EXPECT_EQ(network.outputLayerWeight[6][4], -0.5f);
  // Change sum: (0.25 - 6 x 0.25) x 4/7 = -5/7; input change: 0.25 x -5/7 x input.
  for (int m = 1; m <= 5; ++m) {
    EXPECT_NEAR(network.changeSum[m], -5.0 / 7.0, 1e-7);
    EXPECT_NEAR(network.inputLayerChange[1][m], -5.0 / 28.0, 1e-7);
    EXPECT_EQ(network.inputLayerChange[2][m], 0.0f);
    EXPECT_EQ(network.inputLayerChange[3][m], 0.0f);
    EXPECT_NEAR(network.inputLayerChange[4][m], -5.0 / 28.0, 1e-7);
    EXPECT_EQ(network.inputLayerWeight[1][m], network.inputLayerChange[1][m]);
  }
}

// Whole runs to the limit from starts of every kind: each step's every value holds the
// bits of the reference, which the build compiles without optimisation, so a step the
// optimiser gets wrong fails here in whatever build type the suite runs. The checked way,
// which a step takes when a value does not fit, is held to the same reference.
TEST_F(NetworkTest, WholeRunsOfStepsMatchTheUnoptimisedReferenceBitForBit) {
  struct Start {
    const char* what;
    double seed;
    float inputSpread, outputSpread;
  };
  const Start starts[] = {
      {"a random start", 43200.5, 1, 1},
      {"weights spread wider", 4321.5, 3, 5},
      // Transfers pinned at exactly 0 or 1 for many steps, changes of subnormal size.
      {"weights spread far", 18.75, 40, 60},
  };
  struct Way {
    const char* what;
    void (*step)(Network&, const Patterns&, int);
  };
  const Way ways[] = {
      {"forwardPass and learningStep",
       [](Network& n, const Patterns& table, int p) {
         forwardPass(n, table, p);
         learningStep(n);
       }},
      {"trainingStep", trainingStep},
      {"the checked steps",
       [](Network& n, const Patterns& table, int p) {
         checkedForwardPass(n, table, p);
         checkedLearningStep(n);
       }},
  };
  for (const Way& way : ways) {
    for (const Start& start : starts) {
      network = {};
      randomWeights(start.seed, start.inputSpread, start.outputSpread);
      testing::ReferenceStep ref;
      ref.startFrom(network);
      for (int cycle = 1; cycle <= trainingCycleLimit; ++cycle) {
        for (int p = 1; p <= 7; ++p) {
          way.step(network, patterns, p);
          ref.step(patterns, p);
          const std::string difference = ref.firstDifference(network);
          ASSERT_EQ(difference, "") << way.what << ", " << start.what << ", cycle " << cycle << ", pattern " << p;
        }
      }
    }
  }
}

TEST_F(NetworkTest, WeightMinusChangeIsTheWeightBeforeTheStep) {
  randomWeights(100.25);
  for (int p = 1; p <= 7; ++p) {
    const Network before = network;
    forwardPass(network, patterns, p);
    learningStep(network);
    for (int i = 1; i <= 4; ++i)
      for (int m = 1; m <= 5; ++m) {
        const double previous = inputWeightBeforeChange(network, i, m);
        EXPECT_NEAR(previous, before.inputLayerWeight[i][m], 1e-6 * (1 + std::fabs(before.inputLayerWeight[i][m])));
      }
    for (int m = 1; m <= 6; ++m)
      for (int o = 1; o <= 7; ++o) {
        const double previous = outputWeightBeforeChange(network, m, o);
        EXPECT_NEAR(previous, before.outputLayerWeight[m][o], 1e-6 * (1 + std::fabs(before.outputLayerWeight[m][o])));
      }
  }
}

// Half the squared output error of pattern p, worked in double from the weights alone.
double squaredError(const Network& n, const Patterns& patterns, int p) {
  const double input[5] = {0, patterns.inputPattern[p][1], patterns.inputPattern[p][2], patterns.inputPattern[p][3], 1};
  double middle[7] = {};
  for (int m = 1; m <= 5; ++m) {
    double sum = 0;
    for (int i = 1; i <= 4; ++i) sum += input[i] * n.inputLayerWeight[i][m];
    middle[m] = 1 / (1 + std::exp(-sum));
  }
  middle[6] = 1;
  double error = 0;
  for (int o = 1; o <= 7; ++o) {
    double sum = 0;
    for (int m = 1; m <= 6; ++m) sum += middle[m] * n.outputLayerWeight[m][o];
    const double miss = patterns.targetPattern[p][o] - 1 / (1 + std::exp(-sum));
    error += miss * miss / 2;
  }
  return error;
}

// Each output-layer change is the step of size 4 down the slope of the squared error,
// the slope measured by nudging that one weight either way.
TEST_F(NetworkTest, OutputLayerChangeFollowsTheNumericalGradientOfTheSquaredError) {
  randomWeights(4321.5);
  for (int p = 1; p <= 7; ++p) {
    const Network before = network;
    forwardPass(network, patterns, p);
    learningStep(network);
    for (int m = 1; m <= 6; ++m)
      for (int o = 1; o <= 7; ++o) {
        constexpr double nudge = 1e-3;
        Network up = before, down = before;
        up.outputLayerWeight[m][o] = static_cast<float>(before.outputLayerWeight[m][o] + nudge);
        down.outputLayerWeight[m][o] = static_cast<float>(before.outputLayerWeight[m][o] - nudge);
        const double width = double(up.outputLayerWeight[m][o]) - down.outputLayerWeight[m][o];
        const double slope = (squaredError(up, patterns, p) - squaredError(down, patterns, p)) / width;
        EXPECT_NEAR(network.outputLayerChange[m][o], -4 * slope, 1e-4 * (1 + std::fabs(4 * slope)))
            << "pattern " << p << ", weight (" << m << "," << o << ")";
      }
  }
}

TEST_F(NetworkTest, BiasTransfersStayOne) {
  randomWeights(7.0);
  network.inputLayerWeight[4][1] = -40;
  for (int p = 1; p <= 7; ++p) {
    forwardPass(network, patterns, p);
    EXPECT_EQ(network.inputTransfer[4], 1.0f);
    EXPECT_EQ(network.middleTransfer[6], 1.0f);
  }
}

TEST_F(NetworkTest, OverflowingExponentialIsANumericFailure) {
  network.inputLayerWeight[1][1] = -1000;  // EXP(1000) leaves double
  try {
    forwardPass(network, patterns, 1);
    FAIL() << "no failure";
  } catch (const console::Failure& failure) {
    EXPECT_EQ(failure.kind(), console::Failure::Kind::numeric);
  }
  // A large positive sum is harmless: its transfer is 1.
  network.inputLayerWeight[1][1] = 1000;
  forwardPass(network, patterns, 1);
  EXPECT_EQ(network.middleTransfer[1], 1.0f);
}

// EXP(709.5) still fits a double: a sum between the plain stores' limit and the overflow is
// worked the checked way, and is no failure.
TEST_F(NetworkTest, ASumJustShortOfTheExponentialsOverflowIsNoFailure) {
  network.inputLayerWeight[1][1] = -709.5f;
  const double expected = 1 / (std::exp(709.5) + 1);
  forwardPass(network, patterns, 1);
  EXPECT_EQ(network.middleSum[1], -709.5f);
  EXPECT_EQ(network.middleTransfer[1], static_cast<float>(expected));
  network.outputLayerWeight[6][2] = -709.75f;
  trainingStep(network, patterns, 1);
  EXPECT_EQ(network.outputSum[2], -709.75f);
}

TEST_F(NetworkTest, SumBeyondSinglePrecisionIsANumericFailure) {
  for (int i = 1; i <= 3; ++i) network.inputLayerWeight[i][2] = 2e38f;
  forwardPass(network, patterns, 1);  // one input: 2E+38 still fits
  EXPECT_THROW(forwardPass(network, patterns, 7), console::Failure);
}

// The step tests all its results at once; an overflow still names the value that left
// single precision, and the values before it stand as computed.
TEST_F(NetworkTest, AnOverflowNamesItsPlace) {
  struct Case {
    const char* what;
    int pattern;
    void (*set)(Network&);
    const char* place;
  };
  const Case cases[] = {
      {"a middle sum far below zero", 1, [](Network& n) { n.inputLayerWeight[1][2] = -1000; }, "transfer"},
      {"a middle sum beyond single precision", 7,
       [](Network& n) {
         for (int i = 1; i <= 3; ++i) n.inputLayerWeight[i][3] = 2e38f;
       },
       "forwardPass middleSum"},
      {"an output sum far below zero", 2, [](Network& n) { n.outputLayerWeight[6][3] = -1000; }, "transfer"},
      {"an output sum beyond single precision", 2,
       [](Network& n) { n.outputLayerWeight[5][4] = n.outputLayerWeight[6][4] = 3e38f; }, "forwardPass outputSum"},
  };
  for (const Case& c : cases) {
    network = {};
    network.outputError[7] = 0.125f;  // the pass's last value: it fails before reaching it
    c.set(network);
    try {
      forwardPass(network, patterns, c.pattern);
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const console::Failure& failure) {
      EXPECT_EQ(failure.kind(), console::Failure::Kind::numeric) << c.what;
      EXPECT_EQ(failure.place(), c.place) << c.what;
    }
    EXPECT_EQ(network.inputTransfer[4], 1.0f) << c.what;
    EXPECT_EQ(network.middleTransfer[1], 0.5f) << c.what;
    EXPECT_EQ(network.outputError[7], 0.125f) << c.what;
  }
}

// A forward pass leaves transfer values in [0, 1] and the weights finite, so no learning
// step after one can overflow; values set otherwise still fail where the step stores too
// large a result.
TEST_F(NetworkTest, ALearningStepOnValuesNoForwardPassLeavesNamesItsOverflow) {
  forwardPass(network, patterns, 3);
  network.outputTransfer[3] = 1e20f;
  const Network before = network;
  try {
    learningStep(network);
    FAIL() << "no failure";
  } catch (const console::Failure& failure) {
    EXPECT_EQ(failure.kind(), console::Failure::Kind::numeric);
    EXPECT_EQ(failure.place(), "learningStep outputLayerChange");
  }
  // Neurons 1 and 2 took their changes before neuron 3 failed; nothing after it did.
  EXPECT_NE(network.outputLayerWeight[1][1], before.outputLayerWeight[1][1]);
  EXPECT_EQ(network.outputLayerWeight[1][3], before.outputLayerWeight[1][3]);
  EXPECT_EQ(network.inputLayerWeight[1][1], before.inputLayerWeight[1][1]);
}

TEST_F(NetworkTest, ALearningStepOnAWeightBeyondSinglePrecisionFailsAtThatWeight) {
  struct Case {
    const char* what;
    void (*set)(Network&);
    const char* place;
  };
  const Case cases[] = {
      {"an output weight", [](Network& n) { n.outputLayerWeight[2][5] = INFINITY; }, "learningStep outputLayerWeight"},
      {"an input weight", [](Network& n) { n.inputLayerWeight[3][4] = -INFINITY; }, "learningStep inputLayerWeight"},
      {"a weight not a number", [](Network& n) { n.inputLayerWeight[1][1] = NAN; }, "learningStep inputLayerWeight"},
  };
  for (const Case& c : cases) {
    network = {};
    randomWeights(55.5);
    forwardPass(network, patterns, 7);
    c.set(network);
    try {
      learningStep(network);
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const console::Failure& failure) {
      EXPECT_EQ(failure.place(), c.place) << c.what;
    }
  }
}

TEST(StoreSingle, RefusesWhatIsNotAFiniteFloat) {
  EXPECT_EQ(storeSingle(0.1, "x"), 0.1f);
  EXPECT_EQ(storeSingle(-double(FLT_MAX), "x"), -FLT_MAX);
  EXPECT_THROW(storeSingle(1e39, "x"), console::Failure);
  EXPECT_THROW(storeSingle(-1e39, "x"), console::Failure);
  EXPECT_THROW(storeSingle(NAN, "x"), console::Failure);
  EXPECT_THROW(storeSingle(INFINITY, "x"), console::Failure);
  EXPECT_EQ(storeSingle(1e-50, "x"), 0.0f);
}

TEST(Transfer, IsOneOverExpOfMinusSumPlusOne) {
  EXPECT_EQ(transfer(0), 0.5f);
  EXPECT_EQ(transfer(2), static_cast<float>(1 / (std::exp(-2.0) + 1)));
  EXPECT_NEAR(transfer(-1), 0.2689414, 1e-7);
}

TEST(WinningOutput, TiesGoToTheHigherNumberedNeuron) {
  struct Case {
    Vector<7> values;
    int winner;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, 7},
      {{0, .9f, .1f, .1f, .1f, .1f, .1f, .1f}, 1},
      {{0, .1f, .9f, .1f, .1f, .9f, .1f, .1f}, 5},  // target 2 ties with 5: 5 wins
      {{0, .9f, .1f, .1f, .9f, .1f, .1f, .2f}, 4},  // target 4 ties with 1: 4 wins
      {{0, .1f, .2f, .3f, .4f, .5f, .6f, .7f}, 7},
      {{0, .7f, .6f, .5f, .4f, .3f, .2f, .1f}, 1},
      {{0, .3f, .8f, .3f, .8f, .8f, .1f, .1f}, 5},
      {{0, .5f, 0, 0, 0, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(winningOutput(c.values), c.winner) << c.values[1] << " " << c.values[2];
}

TEST(DrawRandomWeights, DrawsFromMinusOneToOneAndChangesWithTheTime) {
  Network a, b, c;
  a.inputLayerChange[2][3] = 0.75f;
  drawRandomWeights(a, 3600.0);
  drawRandomWeights(b, 3601.0);
  drawRandomWeights(c, 3600.0);
  EXPECT_EQ(a.inputLayerChange[2][3], 0.75f);
  int differing = 0;
  for (int i = 1; i <= 4; ++i)
    for (int m = 1; m <= 5; ++m) {
      EXPECT_GE(a.inputLayerWeight[i][m], -1.0f);
      EXPECT_LT(a.inputLayerWeight[i][m], 1.0f);
      differing += a.inputLayerWeight[i][m] != b.inputLayerWeight[i][m];
      EXPECT_EQ(a.inputLayerWeight[i][m], c.inputLayerWeight[i][m]);
    }
  for (int m = 1; m <= 6; ++m)
    for (int o = 1; o <= 7; ++o) {
      EXPECT_GE(a.outputLayerWeight[m][o], -1.0f);
      EXPECT_LT(a.outputLayerWeight[m][o], 1.0f);
      differing += a.outputLayerWeight[m][o] != b.outputLayerWeight[m][o];
    }
  EXPECT_GT(differing, 55);
  EXPECT_EQ(a.inputLayerWeight[0][0], 0.0f);
}

TEST(SecondsSinceMidnight, LiesWithinOneDay) {
  const double now = secondsSinceMidnight();
  EXPECT_GE(now, 0.0);
  EXPECT_LT(now, 86401.0);
}

}  // namespace
}  // namespace tutor
