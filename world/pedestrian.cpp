#include "world/pedestrian.h"

#include <algorithm>
#include <limits>

#include "platform/animation/animator.h"
#include "platform/core/field_codecs.h"
#include "platform/render/camera.h"

void Pedestrian::Describe(engine::TypeBuilder<Pedestrian>& t) {
    t.Field("pathName", &Pedestrian::pathName)
        .Field("walkSpeed", &Pedestrian::walkSpeed)
        .Field("turnSpeed", &Pedestrian::turnSpeed)
        .Field("lifetime", &Pedestrian::lifetime)
        .Field("removeDistance", &Pedestrian::removeDistance)
        .Field("arriveDistance", &Pedestrian::arriveDistance);
}

int Pedestrian::NearestPoint(const engine::Transform& path) const {
    int nearest = 0;
    float best = std::numeric_limits<float>::infinity();
    for (int k = 0; k < path.childCount(); ++k) {
        const float distance =
            engine::Vector3::Distance(path.GetChild(k)->position(), transform().position());
        if (distance < best) {
            best = distance;
            nearest = k;
        }
    }
    return nearest;
}

void Pedestrian::OnStart() {
    if (auto* animator = GetComponent<engine::Animator>()) {
        animator->SetBool("walk", walkSpeed > 0.0f);
    }
    if (engine::GameObject* path = scene().Find(pathName); path && path->transform().childCount()) {
        path_ = path->transform();
        nextPoint_ = NearestPoint(*path_);
    }
}

bool Pedestrian::ShouldLeave() const {
    if (age_ >= lifetime) {
        return true;
    }
    const engine::Camera* camera = engine::Camera::main();
    return camera && engine::Vector3::Distance(camera->transform().position(),
                                               transform().position()) > removeDistance;
}

void Pedestrian::WalkTowards(const engine::Vector3& goal) {
    engine::Vector3 step = goal - transform().position();
    step.y = 0.0f;
    const float distance = step.magnitude();
    const float dt = engine::Time::deltaTime();
    if (distance > 1e-5f) {
        const engine::Vector3 direction = step / distance;
        const engine::Quaternion facing = engine::Quaternion::LookRotation(direction);
        transform().SetRotation(engine::Quaternion::Slerp(transform().rotation(), facing,
                                                          std::clamp(turnSpeed * dt, 0.0f, 1.0f)));
        transform().SetPosition(transform().position() +
                                direction * std::min(distance, walkSpeed * dt));
    }
}

void Pedestrian::OnUpdate() {
    age_ += engine::Time::deltaTime();
    if (ShouldLeave()) {
        Destroy(gameObject());
        return;
    }
    engine::Transform* path = path_.get();
    if (!path || path->childCount() == 0) {
        WalkTowards(transform().position() + transform().forward());
        return;
    }
    nextPoint_ %= path->childCount();
    engine::Vector3 goal = path->GetChild(nextPoint_)->position();
    engine::Vector3 flat = goal - transform().position();
    flat.y = 0.0f;
    if (flat.magnitude() <= arriveDistance) {
        nextPoint_ = (nextPoint_ + 1) % path->childCount();
        goal = path->GetChild(nextPoint_)->position();
    }
    WalkTowards(goal);
}
