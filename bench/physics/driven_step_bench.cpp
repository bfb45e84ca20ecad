// A fixed step of a street with 20 driven cars and 200 walking agents, beside the same world
// built straight on Bullet: the floor is Bullet's own step plus the four wheel rays each car
// needs. Both worlds step in the same iteration, so the ratio holds on a loaded machine.
//
// Walkers are what an agent is to physics: a capsule collider without a rigid body that the
// navigation moves every frame. In the floor they are kinematic objects that meet only the
// cars, as ours do.
//
// Measured (release, loaded 15-core machine, load 22-26, three runs): ours 0.16-0.23 ms, floor
// 0.13-0.18 ms, ratio 1.25-1.27 (1.25-1.30 before the sync followed moved transforms only); of
// ours, wheels 108-146 us, Bullet 26-37 us, sync 18-30 us, contact delivery 0.1-0.3 us. Nearly
// everything here moves every step (walkers and cars), so the sync's saving shows in the city.
// Since walkers' leaves are moved where they lie and their new pairs are looked for among the
// cars alone (pinned to one core, alternated with the build before, medians of 3, load 6 to 7):
// ratio 1.19-1.25, median 1.21-1.24, against 1.26-1.32 before in the same runs.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_internal.h"

namespace engine {
namespace {

constexpr int kStepBuildings = 100;
constexpr int kWalkers = 200;
constexpr int kDrivenCars = 20;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kWalkSpeed = 1.4f;  // metres per second
constexpr float kWheelRadius = 0.35f;
constexpr float kSuspension = 0.3f;  // metres of travel
constexpr float kTorque = 250.0f;    // newton metres on each front wheel below cruising speed
constexpr float kCruise = 8.0f;      // metres per second
const Vector3 kCarSize{1.8f, 0.5f, 4.0f};

struct Placement {
    Vector3 position;
    Vector3 size;
};

// Where everything stands, drawn once so that both worlds hold the same scene.
struct StreetLayout {
    std::vector<Placement> buildings;
    std::vector<Vector3> walkerStarts;
    std::vector<Vector3> walkerHeadings;
    std::vector<Vector3> carStarts;
    std::vector<float> carSteers;

    StreetLayout() {
        Random::Seed(7);
        for (int i = 0; i < kStepBuildings; ++i) {
            const float x = static_cast<float>(i % 10) * 30.0f - 135.0f;
            const float z = static_cast<float>(i / 10) * 30.0f - 135.0f;
            const float height = Random::Range(10.0f, 60.0f);
            buildings.push_back(
                {{x, height * 0.5f, z},
                 {Random::Range(10.0f, 18.0f), height, Random::Range(10.0f, 18.0f)}});
        }
        for (int i = 0; i < kWalkers; ++i) {
            const bool alongX = Random::Value() < 0.5f;
            const float along = Random::Range(-140.0f, 140.0f);
            const float line = static_cast<float>(Random::Range(0, 10)) * 30.0f - 150.0f;
            walkerStarts.push_back(alongX ? Vector3(along, 0, line) : Vector3(line, 0, along));
            walkerHeadings.push_back(alongX ? Vector3::right() : Vector3::forward());
        }
        // Cars circle on the open square south of the blocks, well apart.
        for (int i = 0; i < kDrivenCars; ++i) {
            carStarts.push_back(
                {-157.5f + static_cast<float>(i % 10) * 35.0f, 0.75f, i < 10 ? -175.0f : -215.0f});
            carSteers.push_back(i % 2 ? 12.0f : -12.0f);
        }
    }

    // A walker paces back and forth along its street, 5 m either side of its start.
    Vector3 WalkerAt(int walker, int64_t step) const {
        const float t = static_cast<float>(step) * kStep;
        const float offset = 5.0f * std::sin(t * kWalkSpeed / 5.0f + static_cast<float>(walker));
        return walkerStarts[walker] + walkerHeadings[walker] * offset;
    }
};

const StreetLayout& Layout() {
    static const StreetLayout layout;
    return layout;
}

// Our world: scene objects with colliders, wheel colliders and a rigid body per car.
struct OurStreet {
    Scene scene;
    PhysicsWorld& world = scene.AddSystem<PhysicsWorld>();
    std::vector<Transform*> walkers;
    std::vector<Rigidbody*> cars;
    std::vector<WheelCollider*> driven;  // front wheels, two per car
    int64_t steps = 0;

    OurStreet() {
        TimeState::Get().Reset();
        Log::SetStderrEnabled(false);
        const StreetLayout& layout = Layout();
        Box({0, -0.5f, 0}, {500, 1, 500});
        for (const Placement& building : layout.buildings) {
            Box(building.position, building.size);
        }
        for (int i = 0; i < kWalkers; ++i) {
            GameObject& walker = scene.CreateObject("walker");
            walker.SetLayer(8);
            walker.transform().SetPosition(layout.WalkerAt(i, 0));
            auto& capsule = walker.AddComponent<CapsuleCollider>();
            capsule.SetCenter({0, 0.9f, 0});
            capsule.SetRadius(0.3f);
            capsule.SetHeight(1.8f);
            walkers.push_back(&walker.transform());
        }
        for (int i = 0; i < kDrivenCars; ++i) {
            Car(layout.carStarts[i], layout.carSteers[i]);
        }
    }

    void Box(const Vector3& position, const Vector3& size) {
        GameObject& object = scene.CreateObject("box");
        object.transform().SetPosition(position);
        object.AddComponent<BoxCollider>().SetSize(size);
    }
    void Car(const Vector3& position, float steer) {
        GameObject& root = scene.CreateObject("car");
        root.transform().SetPosition(position);
        root.AddComponent<BoxCollider>().SetSize(kCarSize);
        for (int i = 0; i < 4; ++i) {
            GameObject& wheel = scene.CreateObject("wheel", &root.transform());
            wheel.transform().SetLocalPosition({i % 2 ? 0.8f : -0.8f, -0.2f, i < 2 ? 1.4f : -1.4f});
            WheelCollider& collider = wheel.AddComponent<WheelCollider>();
            collider.radius = kWheelRadius;
            collider.suspensionDistance = kSuspension;
            collider.SetSteerAngle(i < 2 ? steer : 0.0f);
            if (i < 2) {
                driven.push_back(&collider);
            }
        }
        cars.push_back(&root.AddComponent<Rigidbody>());
        cars.back()->SetMass(1000.0f);
    }
    // The driver holds the cruising speed.
    void Drive() {
        for (size_t i = 0; i < driven.size(); ++i) {
            Rigidbody& car = *cars[i / 2];
            const bool slow = Vector3::Dot(car.velocity(), car.transform().forward()) < kCruise;
            driven[i]->SetMotorTorque(slow ? kTorque : 0.0f);
        }
    }

    // The frame's navigation moves, then the fixed step; returns the step's seconds.
    double Step() {
        ++steps;
        for (int i = 0; i < kWalkers; ++i) {
            walkers[i]->SetPosition(Layout().WalkerAt(i, steps));
        }
        Drive();
        const auto start = std::chrono::steady_clock::now();
        world.FixedStep(scene, kStep);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// The same street on Bullet alone: what a hand-written game would have to do anyway.
struct BulletStreet {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape carShape{detail::ToBt(kCarSize * 0.5f)};
    btCapsuleShape walkerShape{0.3f, 1.2f};
    std::vector<std::unique_ptr<btBoxShape>> boxShapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btCollisionObject>> walkers;
    std::vector<std::unique_ptr<btRigidBody>> cars;
    std::vector<float> steers;
    int64_t steps = 0;
    double wheelSeconds = 0.0;  // of the rays and their forces

    BulletStreet() {
        world.setGravity(btVector3(0, -9.81f, 0));
        const StreetLayout& layout = Layout();
        Static({0, -0.5f, 0}, {500, 1, 500});
        for (const Placement& building : layout.buildings) {
            Static(building.position, building.size);
        }
        for (int i = 0; i < kWalkers; ++i) {
            auto walker = std::make_unique<btCollisionObject>();
            walker->setCollisionShape(&walkerShape);
            walker->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            walker->forceActivationState(DISABLE_DEACTIVATION);
            walker->setWorldTransform(WalkerFrame(i));
            // Walkers meet the cars only, as the layer filter of ours lets them.
            world.addCollisionObject(walker.get(), btBroadphaseProxy::KinematicFilter,
                                     btBroadphaseProxy::DefaultFilter);
            walkers.push_back(std::move(walker));
        }
        btVector3 inertia;
        carShape.calculateLocalInertia(1000.0f, inertia);
        for (int i = 0; i < kDrivenCars; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1000.0f, nullptr, &carShape, inertia);
            info.m_startWorldTransform.setOrigin(detail::ToBt(layout.carStarts[i]));
            auto car = std::make_unique<btRigidBody>(info);
            car->forceActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(car.get());
            cars.push_back(std::move(car));
            steers.push_back(layout.carSteers[i]);
        }
    }

    void Static(const Vector3& position, const Vector3& size) {
        boxShapes.push_back(std::make_unique<btBoxShape>(detail::ToBt(size * 0.5f)));
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(boxShapes.back().get());
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), detail::ToBt(position)));
        world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        statics.push_back(std::move(object));
    }
    btTransform WalkerFrame(int walker) const {
        return btTransform(btQuaternion::getIdentity(),
                           detail::ToBt(Layout().WalkerAt(walker, steps) + Vector3(0, 0.9f, 0)));
    }

    // One ray per wheel down from its mount, a spring and damper on the hit, drive on the
    // front pair and a sideways grip: the least a car on rays needs.
    void DriveCar(int index) {
        btRigidBody& car = *cars[index];
        const btTransform& frame = car.getWorldTransform();
        const btVector3 up = frame.getBasis().getColumn(1);
        const btVector3 forward = frame.getBasis().getColumn(2);
        const float perWheel = 1000.0f * 9.81f / 4.0f;
        for (int i = 0; i < 4; ++i) {
            const btVector3 mount =
                frame * btVector3(i % 2 ? 0.8f : -0.8f, -0.2f, i < 2 ? 1.4f : -1.4f);
            const btVector3 end = mount - up * (kSuspension + kWheelRadius);
            struct NotSelf : btCollisionWorld::ClosestRayResultCallback {
                const btCollisionObject* self;
                NotSelf(const btVector3& from, const btVector3& to, const btCollisionObject* s)
                    : ClosestRayResultCallback(from, to), self(s) {}
                bool needsCollision(btBroadphaseProxy* proxy) const override {
                    return proxy->m_clientObject != self &&
                           ClosestRayResultCallback::needsCollision(proxy);
                }
            } ray(mount, end, &car);
            world.rayTest(mount, end, ray);
            if (!ray.hasHit()) {
                continue;
            }
            const float compression =
                (1.0f - ray.m_closestHitFraction) * (kSuspension + kWheelRadius);
            const btVector3 arm = ray.m_hitPointWorld - car.getCenterOfMassPosition();
            const btVector3 velocity = car.getVelocityInLocalPoint(arm);
            const float load =
                std::max(0.0f, perWheel + 35000.0f * (compression - 0.5f * kSuspension) -
                                   4500.0f * velocity.dot(up));
            const float steer = i < 2 ? steers[index] * SIMD_RADS_PER_DEG : 0.0f;
            const btVector3 heading = forward.rotate(up, steer);
            const btVector3 side = heading.rotate(up, SIMD_HALF_PI);
            const bool driving = i < 2 && car.getLinearVelocity().dot(forward) < kCruise;
            const float drive = driving ? kTorque / kWheelRadius : 0.0f;
            const float grip = -velocity.dot(side) * 250.0f;
            car.applyForce(up * load + heading * drive + side * grip, arm);
        }
    }

    double Step() {
        ++steps;
        for (int i = 0; i < kWalkers; ++i) {
            walkers[i]->setWorldTransform(WalkerFrame(i));
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kDrivenCars; ++i) {
            DriveCar(i);
        }
        const auto driven = std::chrono::steady_clock::now();
        world.stepSimulation(kStep, 0, kStep);
        const auto end = std::chrono::steady_clock::now();
        wheelSeconds += std::chrono::duration<double>(driven - start).count();
        return std::chrono::duration<double>(end - start).count();
    }
};

// Both worlds step once per iteration; the counters give each one's milliseconds per step
// and ours over the floor.
void BM_DrivenStreetStep(benchmark::State& state) {
    OurStreet ours;
    BulletStreet floor;
    for (int i = 0; i < 120; ++i) {  // settle on the suspension
        ours.Step();
        floor.Step();
    }
    double ourSeconds = 0.0, floorSeconds = 0.0;
    floor.wheelSeconds = 0.0;
    for (auto _ : state) {
        ourSeconds += ours.Step();
        floorSeconds += floor.Step();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ourSeconds * 1e3 / n;
    state.counters["floor_ms"] = floorSeconds * 1e3 / n;
    state.counters["floor_wheels_ms"] = floor.wheelSeconds * 1e3 / n;
    state.counters["ratio"] = ourSeconds / floorSeconds;
    // Both fleets must be driving for the comparison to mean anything.
    double ourSpeed = 0.0, floorSpeed = 0.0;
    for (int i = 0; i < kDrivenCars; ++i) {
        ourSpeed += ours.cars[i]->velocity().magnitude() / kDrivenCars;
        floorSpeed += floor.cars[i]->getLinearVelocity().length() / kDrivenCars;
    }
    state.counters["ours_speed"] = ourSpeed;
    state.counters["floor_speed"] = floorSpeed;
}
BENCHMARK(BM_DrivenStreetStep)->Unit(benchmark::kMillisecond)->Iterations(3000);

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Our step phase by phase, to show where the time over the floor goes.
void BM_DrivenStreetPhases(benchmark::State& state) {
    OurStreet ours;
    for (int i = 0; i < 120; ++i) {
        ours.Step();
    }
    detail::WorldState& world = ours.world.state();
    world.stepScene = &ours.scene;
    std::array<double, 8> seconds{};
    const auto timed = [&seconds](int phase, auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds[phase] +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        ++ours.steps;
        for (int i = 0; i < kWalkers; ++i) {
            ours.walkers[i]->SetPosition(Layout().WalkerAt(i, ours.steps));
        }
        ours.Drive();
        timed(0, [&] { world.SyncAll(); });
        timed(1, [&] { world.ApplyForces(); });
        timed(2, [&] { world.StepWheels(kStep); });
        timed(3, [&] { world.world.stepSimulation(kStep, 0, kStep); });
        timed(4, [&] { world.ClampFastBodies(); });
        timed(5, [&] { world.WriteBack(); });
        timed(6, [&] { world.CollectContacts(); });
        timed(7, [&] { world.DispatchContacts(); });
    }
    const char* names[] = {"sync",  "forces",    "wheels",  "bullet",
                           "clamp", "writeback", "collect", "dispatch"};
    for (int i = 0; i < 8; ++i) {
        state.counters[std::string(names[i]) + "_us"] =
            seconds[i] * 1e6 / static_cast<double>(state.iterations());
    }
}
BENCHMARK(BM_DrivenStreetPhases)->Unit(benchmark::kMillisecond)->Iterations(3000);

}  // namespace
}  // namespace engine
