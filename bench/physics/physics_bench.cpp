// Query and step costs on a city-sized world, each next to the plain Bullet call on the same
// world so the layer's overhead reads as a ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_internal.h"

namespace engine {
namespace {

// Blocks are laid out as a 10 by 10 grid, so a count above 100 would add rows beyond z = 135 and
// soon run off the 400 m slab.
constexpr int kBuildings = 100;
constexpr int kCapsules = 200;
constexpr int kCars = 20;
// Inputs are drawn ahead and cycled through, which keeps random number generation out of the timed
// loops and gives each query and its Bullet counterpart the same sequence.
constexpr int kQueries = 1024;

struct Ray {
    Vector3 origin;
    Vector3 direction;
};

// A static city of boxes on a ground slab, walkers (capsule bodies) in the streets and cars
// on four wheel colliders, settled for a second.
struct City {
    Scene scene;
    // Must stay declared after scene: members initialise in declaration order and this initialiser
    // already calls into scene.
    PhysicsWorld& world = scene.AddSystem<PhysicsWorld>();
    std::vector<Ray> rays;
    std::vector<Vector3> centres;

    City() {
        TimeState::Get().Reset();
        Log::SetStderrEnabled(false);
        // The fixed seed makes the layout repeatable. All placements below share one random
        // stream, so adding or removing a draw shifts everything drawn after it.
        Random::Seed(42);
        // The slab is 1 m thick and centred at -0.5, which puts its top at y = 0; the other
        // heights are measured from there.
        Box("ground", {0, -0.5f, 0}, {400, 1, 400});
        for (int i = 0; i < kBuildings; ++i) {
            // The index splits into column i % 10 and row i / 10, centres 30 m apart from -135 to
            // 135. Building 37, for example, stands at x = 75, z = -45.
            const float x = static_cast<float>(i % 10) * 30.0f - 135.0f;
            const float z = static_cast<float>(i / 10) * 30.0f - 135.0f;
            const float height = Random::Range(10.0f, 60.0f);
            Box("building", {x, height * 0.5f, z},
                {Random::Range(10.0f, 18.0f), height, Random::Range(10.0f, 18.0f)});
        }
        for (int i = 0; i < kCapsules; ++i) {
            GameObject& walker = scene.CreateObject("walker");
            walker.transform().SetPosition(Street(1.0f));
            auto& capsule = walker.AddComponent<CapsuleCollider>();
            capsule.SetRadius(0.4f);
            capsule.SetHeight(1.8f);
            // Without frozen rotation the capsules would tip over and roll instead of standing
            // like walkers.
            walker.AddComponent<Rigidbody>().SetConstraints(RigidbodyConstraints::FreezeRotation);
        }
        for (int i = 0; i < kCars; ++i) {
            Car(Street(0.9f));
        }
        for (int i = 0; i < kQueries; ++i) {
            // Directions are normalised so that the length given to a query is in metres, which
            // the Bullet variants rely on when they compute an end point. The slight vertical
            // range gives a mix: from 1.5 m up, the direction (1, -0.2, 0) meets the ground after
            // about 7.6 m unless a building comes first.
            rays.push_back(
                {Street(1.5f), Vector3(Random::Range(-1.0f, 1.0f), Random::Range(-0.2f, 0.1f),
                                       Random::Range(-1.0f, 1.0f))
                                   .normalized()});
            centres.push_back(Street(1.0f));
        }
        scene.Run(60);
    }

    void Box(const char* name, const Vector3& position, const Vector3& size) {
        GameObject& object = scene.CreateObject(name);
        object.transform().SetPosition(position);
        object.AddComponent<BoxCollider>().SetSize(size);
    }
    // A point in the streets between the buildings (x or z on a street line).
    static Vector3 Street(float height) {
        const float along = Random::Range(-140.0f, 140.0f);
        // Street lines lie midway between building centres. With centres at -135 and -105 the line
        // is at -120, and since a building reaches at most 9 m from its centre, at least 6 m stay
        // free on either side.
        const float line = static_cast<float>(Random::Range(0, 10)) * 30.0f - 150.0f;
        return Random::Value() < 0.5f ? Vector3(along, height, line) : Vector3(line, height, along);
    }
    void Car(const Vector3& position) {
        GameObject& root = scene.CreateObject("car");
        root.transform().SetPosition(position);
        root.AddComponent<BoxCollider>().SetSize({1.8f, 0.5f, 4.0f});
        for (int i = 0; i < 4; ++i) {
            GameObject& wheel = scene.CreateObject("wheel", &root.transform());
            // Bit 0 of the index picks the side and the first two wheels are the front pair: wheel
            // 1 sits at x = 0.8, z = 1.4 and wheel 2 at x = -0.8, z = -1.4.
            wheel.transform().SetLocalPosition({i % 2 ? 0.8f : -0.8f, -0.3f, i < 2 ? 1.4f : -1.4f});
            WheelCollider& collider = wheel.AddComponent<WheelCollider>();
            collider.radius = 0.35f;
            collider.SetMotorTorque(i < 2 ? 300.0f : 0.0f);
            // Only front wheels draw a random angle, so a car uses two draws and its two front
            // wheels steer differently.
            collider.SetSteerAngle(i < 2 ? Random::Range(-20.0f, 20.0f) : 0.0f);
        }
        root.AddComponent<Rigidbody>().SetMass(1000.0f);
    }
    // This is the very world the engine steps, so the plain Bullet calls search the same objects
    // as the engine's queries.
    btDiscreteDynamicsWorld& bullet() { return world.state().world; }
};

// Built on first use and then shared by all benchmarks here, so whatever one of them moves or adds
// stays for those that run later. Construction happens before the timed loop begins.
City& TheCity() {
    static City city;
    return city;
}

constexpr float kRayLength = 200.0f;

void BM_RaycastClosest(benchmark::State& state) {
    City& city = TheCity();
    size_t i = 0;
    RaycastHit hit;
    for (auto _ : state) {
        const Ray& ray = city.rays[i++ % kQueries];
        benchmark::DoNotOptimize(Physics::Raycast(ray.origin, ray.direction, hit, kRayLength));
    }
}
BENCHMARK(BM_RaycastClosest);

void BM_BulletRayTestClosest(benchmark::State& state) {
    City& city = TheCity();
    size_t i = 0;
    for (auto _ : state) {
        const Ray& ray = city.rays[i++ % kQueries];
        const btVector3 from = detail::ToBt(ray.origin);
        const btVector3 to = detail::ToBt(ray.origin + ray.direction * kRayLength);
        // A fresh callback per ray is needed because it keeps the closest fraction so far; a
        // reused one would carry the last ray's hit into the next.
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        city.bullet().rayTest(from, to, callback);
        benchmark::DoNotOptimize(callback.hasHit());
    }
}
BENCHMARK(BM_BulletRayTestClosest);

void BM_RaycastAll(benchmark::State& state) {
    City& city = TheCity();
    size_t i = 0;
    RaycastHit hits[32];
    for (auto _ : state) {
        const Ray& ray = city.rays[i++ % kQueries];
        benchmark::DoNotOptimize(
            Physics::RaycastNonAlloc(ray.origin, ray.direction, hits, 32, kRayLength));
    }
}
BENCHMARK(BM_RaycastAll);

void BM_BulletRayTestAll(benchmark::State& state) {
    City& city = TheCity();
    size_t i = 0;
    for (auto _ : state) {
        const Ray& ray = city.rays[i++ % kQueries];
        const btVector3 from = detail::ToBt(ray.origin);
        const btVector3 to = detail::ToBt(ray.origin + ray.direction * kRayLength);
        // Bullet's callback gathers hits in growing arrays without a limit, whereas the engine
        // call above is given a fixed buffer of 32.
        btCollisionWorld::AllHitsRayResultCallback callback(from, to);
        city.bullet().rayTest(from, to, callback);
        benchmark::DoNotOptimize(callback.m_collisionObjects.size());
    }
}
BENCHMARK(BM_BulletRayTestAll);

constexpr float kSphereRadius = 0.5f;
constexpr float kSphereLength = 50.0f;

void BM_SphereCast(benchmark::State& state) {
    City& city = TheCity();
    size_t i = 0;
    RaycastHit hit;
    for (auto _ : state) {
        const Ray& ray = city.rays[i++ % kQueries];
        benchmark::DoNotOptimize(
            Physics::SphereCast(ray.origin, kSphereRadius, ray.direction, hit, kSphereLength));
    }
}
BENCHMARK(BM_SphereCast);

void BM_BulletConvexSweep(benchmark::State& state) {
    City& city = TheCity();
    btSphereShape sphere(kSphereRadius);
    size_t i = 0;
    for (auto _ : state) {
        const Ray& ray = city.rays[i++ % kQueries];
        const btVector3 from = detail::ToBt(ray.origin);
        const btVector3 to = detail::ToBt(ray.origin + ray.direction * kSphereLength);
        btCollisionWorld::ClosestConvexResultCallback callback(from, to);
        city.bullet().convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to), callback);
        benchmark::DoNotOptimize(callback.hasHit());
    }
}
BENCHMARK(BM_BulletConvexSweep);

constexpr float kOverlapRadius = 20.0f;

void BM_OverlapSphere20Slots(benchmark::State& state) {
    City& city = TheCity();
    size_t i = 0;
    Collider* results[20];
    int64_t found = 0;
    for (auto _ : state) {
        found += Physics::OverlapSphereNonAlloc(city.centres[i++ % kQueries], kOverlapRadius,
                                                results, 20);
    }
    // Average returned count per query: 3000 over 200 iterations reads as 15.
    state.counters["hits"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere20Slots);

void BM_BulletContactTest(benchmark::State& state) {
    City& city = TheCity();
    btSphereShape sphere(kOverlapRadius);
    // The probe is never added to the world; contactTest checks it against the world's objects
    // from outside, so it leaves no trace in the shared city.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    struct Count : btCollisionWorld::ContactResultCallback {
        int points = 0;
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            // This counts contact points, not colliders. One object can add several, so the total
            // is not comparable with the hits counter of the overlap benchmark.
            ++points;
            return 0;
        }
    };
    size_t i = 0;
    for (auto _ : state) {
        probe.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), detail::ToBt(city.centres[i++ % kQueries])));
        Count count;
        city.bullet().contactTest(&probe, count);
        benchmark::DoNotOptimize(count.points);
    }
}
BENCHMARK(BM_BulletContactTest);

void BM_PhysicsStep(benchmark::State& state) {
    City& city = TheCity();
    for (auto _ : state) {
        // Each iteration continues from the state the previous one left, so the cars and walkers
        // keep moving through the measurement.
        city.world.FixedStep(city.scene, 0.02f);
    }
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMillisecond);

// One player-like controller: a fall move and a walk move per iteration, in the streets.
void BM_CharacterControllerMove(benchmark::State& state) {
    City& city = TheCity();
    GameObject& player = city.scene.CreateObject("player");
    // The path along z = 0 is a street line, with the nearest building centres at z = -15 and 15.
    player.transform().SetPosition({-150, 0.05f, 0});
    CharacterController& controller = player.AddComponent<CharacterController>();
    controller.center = {0, 1, 0};
    float fall = 0.0f;
    float walked = 0.0f;
    for (auto _ : state) {
        // Gravity at 60 frames per second: the first iteration reaches 0.1635 m/s downwards, and
        // dividing by 60 again gives a move of about 2.7 mm.
        fall -= 9.81f / 60.0f;
        controller.Move({0, fall / 60.0f, 0});
        controller.Move({0.05f, 0, 0});
        walked += 0.05f;
        // Counts the distance asked for, not the distance covered. An unhindered player gets from
        // x = -150 to about 100 before the restart, well short of the slab's edge at 200.
        if (walked > 250.0f) {
            player.transform().SetPosition({-150, 0.05f, 0});
            walked = 0.0f;
        }
    }
    // Reflects the last Move, which is the sideways one.
    state.counters["grounded"] = controller.isGrounded() ? 1 : 0;
    // The city outlives this function, so a player left behind would be an extra obstacle in later
    // runs.
    city.scene.DestroyImmediate(player);
}
BENCHMARK(BM_CharacterControllerMove);

// The same step phase by phase, timing Bullet's own stepSimulation inside it: the wheels
// keep the cars awake, so a bare stepSimulation on a world left to settle would compare a
// sleeping world with a driven one.
void BM_PhysicsStepBulletShare(benchmark::State& state) {
    City& city = TheCity();
    detail::WorldState& world = city.world.state();
    // FixedStep receives the scene as an argument, but the phases called directly below take none,
    // so it has to be set here first.
    world.stepScene = &city.scene;
    double bulletSeconds = 0.0;
    for (auto _ : state) {
        world.SyncAll();
        world.ApplyForces();
        world.StepWheels(0.02f);
        const auto start = std::chrono::steady_clock::now();
        // Zero substeps makes Bullet advance once by exactly the given time, with no leftover time
        // carried between calls.
        world.world.stepSimulation(0.02f, 0, 0.02f);
        bulletSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        world.ClampFastBodies();
        world.WriteBack();
        world.CollectContacts();
        world.DispatchContacts();
    }
    // Read this against the benchmark's own time per iteration, which covers all phases; the
    // difference is the engine's share. Half a second over 1000 iterations gives 0.5 ms.
    state.counters["bullet_ms"] = bulletSeconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsStepBulletShare)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine

// Supplies main, which runs the benchmarks registered in any file linked into the program, so
// another bench file linked with this one must not define its own.
BENCHMARK_MAIN();
