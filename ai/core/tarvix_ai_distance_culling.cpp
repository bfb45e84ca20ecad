/*
 * Measures the registered agents against one reference transform at intervals and switches each on
 * or off by squared distance. OnCreate claims the shared instance and settles the reference;
 * OnUpdate counts frames and then runs CullPass, which prunes null handles and walks a copy of
 * agentsList. AddAgent and RemoveAgent edit that same list, even in the middle of a pass. Culling
 * either deactivates the whole object or disables just the agent component, leaving the object
 * active.
 */
#include "ai/core/tarvix_ai_distance_culling.h"

#include <algorithm>

#include "ai/core/tarvix_ai.h"
#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"

engine::Handle<TarvixAIDistanceCulling> TarvixAIDistanceCulling::instance;

void TarvixAIDistanceCulling::Describe(engine::TypeBuilder<TarvixAIDistanceCulling>& t) {
    t.Field("autoCatchCamera", &TarvixAIDistanceCulling::autoCatchCamera)
        .Field("playerOrCamera", &TarvixAIDistanceCulling::playerOrCamera)
        .Field("distanceToCull", &TarvixAIDistanceCulling::distanceToCull)
        .Field("cycleFrames", &TarvixAIDistanceCulling::cycleFrames)
        .Field("disableTarvixOnly", &TarvixAIDistanceCulling::disableTarvixOnly)
        .Field("framesPassed", &TarvixAIDistanceCulling::framesPassed);
}

void TarvixAIDistanceCulling::OnCreate() {
    if (instance) {
        Destroy(*this);
        return;
    }
    instance = this;
    if (autoCatchCamera) {
        // This replaces a reference assigned beforehand. With no main camera it becomes null, and
        // OnUpdate then does nothing until one is assigned.
        engine::Camera* camera = engine::Camera::main();
        playerOrCamera = camera ? &camera->transform() : nullptr;
    } else if (!playerOrCamera) {
        engine::Log::Warning(
            "No camera has been set in the camera property in the Tarvix AI Distance Culling "
            "component.");
    }
}

void TarvixAIDistanceCulling::OnUpdate() {
    if (!playerOrCamera) {
        return;
    }
    // cycleFrames counts skipped updates, so with 7 the first seven count up and the eighth culls.
    // Zero or less culls on each update.
    if (framesPassed < cycleFrames) {
        ++framesPassed;
        return;
    }
    framesPassed = 0;
    CullPass();
}

void TarvixAIDistanceCulling::DropAbsentAgents() {
    std::erase_if(agentsList, [](const engine::Handle<TarvixAI>& agent) { return !agent; });
}

void TarvixAIDistanceCulling::CullPass() {
    DropAbsentAgents();
    const engine::Vector3 from = playerOrCamera->position();
    // Comparing squares avoids a square root per agent. With 30 the limit is 900, and an agent
    // exactly 30 away gives 900 > 900, which is false, so it counts as near.
    const float cullSqr = distanceToCull * distanceToCull;
    // Switching an agent on or off can change the list (an agent leaving patrol unregisters).
    const std::vector<engine::Handle<TarvixAI>> snapshot = agentsList;
    for (const engine::Handle<TarvixAI>& handle : snapshot) {
        TarvixAI* agent = handle.get();
        // An agent destroyed by an earlier switch in this same pass reads as null here.
        if (!agent) {
            continue;
        }
        engine::GameObject& object = agent->gameObject();
        const bool far = (agent->transform().position() - from).sqrMagnitude() > cullSqr;
        if (far) {
            if (!disableTarvixOnly) {
                if (object.activeSelf()) {
                    object.SetActive(false);
                }
            } else if (agent->enabled()) {
                // The enabled() test lets this happen once on the way out, so later passes don't
                // restart the clip. A dead agent is disabled too, but plays nothing.
                agent->SetEnabled(false);
                if (agent->state != TarvixAI::State::death) {
                    PlayCullAnim(*agent);
                }
            }
        } else if (disableTarvixOnly && !agent->enabled()) {
            agent->SetEnabled(true);
        } else if (!object.activeSelf()) {
            object.SetActive(true);
            PlayCullAnim(*agent);
        }
    }
}

void TarvixAIDistanceCulling::AddAgent(TarvixAI& agent) {
    if (!CheckAgent(agent)) {
        agentsList.emplace_back(&agent);
    }
}

void TarvixAIDistanceCulling::RemoveAgent(TarvixAI& agent) {
    std::erase_if(agentsList, [&agent](const engine::Handle<TarvixAI>& entry) {
        return entry.get() == &agent;
    });
}

bool TarvixAIDistanceCulling::CheckAgent(const TarvixAI& agent) const {
    return std::any_of(
        agentsList.begin(), agentsList.end(),
        [&agent](const engine::Handle<TarvixAI>& entry) { return entry.get() == &agent; });
}

void TarvixAIDistanceCulling::PlayCullAnim(TarvixAI& agent) {
    if (!agent.animToPlayOnCull.empty()) {
        agent.animManager.Play(agent.animToPlayOnCull, 0.25f, false);
    }
}
