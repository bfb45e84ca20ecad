#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ai/samples/stall_watch.h"

namespace ai_test {

// The stall watch of the AI package, failing the test at each stall it reports (see
// TarvixAIDemo::StallWatch for what counts as one). Call Check() once per frame, after it.
class StallDetector : public TarvixAIDemo::StallWatch {
  public:
    explicit StallDetector(std::set<std::string> moveAnims, float limit = 30.0f)
        : StallWatch(std::move(moveAnims), limit,
                     [](const TarvixAI& agent, const std::string& what) {
                         ADD_FAILURE() << agent.gameObject().name() << " " << what;
                     }) {}
};

}  // namespace ai_test
