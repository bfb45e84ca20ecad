// Navigation on a city-sized scene (200 x 200 m ground, 100 box buildings): bake time, and
// each query beside the raw Detour call it wraps, measured in the same run on the same mesh,
// so the engine's overhead reads as a ratio.
#include <benchmark/benchmark.h>

#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "platform/core/core.h"
#include "platform/navigation/nav_mesh_state.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"

namespace {

using namespace engine;

constexpr int kAll = NavMeshAreas::kAllAreas;
// The City constructor stops at exactly this many street points and adds one nearby point with
// each, so an index modulo kSamples is in range for both onMesh and nearMesh.
constexpr int kSamples = 1024;

// Ten rows of ten buildings on a 20 m grid, sizes and heights from the seeded generator.
void BuildCity(Scene& scene) {
    GameObject& ground = scene.CreateObject("ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {200, 1, 200};
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            GameObject& building = scene.CreateObject("building");
            // Drawn first because both the position and the size need it: a centre at half the
            // height puts the building's base at y = 0. Every draw comes from the one seeded
            // sequence, so adding or moving one changes the whole city after it.
            const float height = Random::Range(6.0f, 30.0f);
            // Centres run from -90 to 90 on both axes, which keeps the outer buildings inside the
            // ground's 100 m half width.
            building.transform().SetPosition(
                {-90.0f + column * 20.0f, height * 0.5f, -90.0f + row * 20.0f});
            building.transform().SetRotation(Quaternion::Euler(0, Random::Range(0.0f, 20.0f), 0));
            building.AddComponent<BoxCollider>().size = {Random::Range(6.0f, 12.0f), height,
                                                         Random::Range(6.0f, 12.0f)};
        }
    }
}

// One baked city with query inputs drawn once: street points (roofs are mesh too, but
// unreachable), points near them, and pairs of street points for paths.
struct City {
    Scene scene;
    NavMeshWorld* world = nullptr;
    std::vector<Vector3> onMesh;
    std::vector<Vector3> roofs;
    // Street points 10 to 20 m apart, the length of a typical chase leg.
    std::vector<std::pair<Vector3, Vector3>> shortLegs;
    std::vector<Vector3> nearMesh;

    City() {
        Log::SetStderrEnabled(false);
        TimeState::Get().Reset();
        Random::Seed(7);
        world = &scene.AddSystem<NavMeshWorld>();
        world->bakeOnSceneLoad = false;
        BuildCity(scene);
        world->BakeFromScene(scene);
        while (onMesh.size() < kSamples) {
            NavMeshHit hit;
            world->RandomPoint(hit, kAll);
            // The ground's top is at y = 0 and the lowest building is at least 6 m high, so a
            // small height is enough to tell a roof from a street. Roof points do not count
            // towards kSamples.
            if (hit.position.y > 0.5f) {
                roofs.push_back(hit.position);
                continue;
            }
            onMesh.push_back(hit.position);
            // At most 1 m from its street point, so the 2 m reach used by the sampling benchmarks
            // covers the distance back to the mesh.
            nearMesh.push_back(hit.position + Random::InsideUnitSphere() * 1.0f);
        }
        // Each start takes the first later point 10 to 20 m away and then stops, so it gives one
        // leg at most. Some starts give none, which is why users of shortLegs wrap by its own size
        // and not by kSamples.
        for (size_t i = 0; i < onMesh.size(); ++i) {
            for (size_t j = i + 1; j < onMesh.size(); ++j) {
                const float d = Vector3::Distance(onMesh[i], onMesh[j]);
                if (d >= 10.0f && d <= 20.0f) {
                    shortLegs.emplace_back(onMesh[i], onMesh[j]);
                    break;
                }
            }
        }
    }
    // The raw benchmarks fetch this anew at their start instead of keeping it between runs, since
    // BM_BakeCity bakes the same world again.
    const detail::NavSurface& surface() const { return *world->state().Find(0); }
};

City& TheCity() {
    // Built on the first call and then shared by all the benchmarks here. Each calls this before
    // its timed loop, so the building and first bake are never measured; whatever a benchmark
    // changes in the city is seen by those that run later.
    static City city;
    return city;
}

dtPolyRef RawNearest(const detail::NavSurface& s, const Vector3& point, float reach,
                     float* nearest) {
    const float center[3] = {point.x, point.y, point.z};
    // Detour takes half extents, so a reach of 2 searches a box 4 m wide on each axis. The
    // reference stays 0 when no polygon is found in it.
    const float extents[3] = {reach, reach, reach};
    dtPolyRef ref = 0;
    s.query->findNearestPoly(center, extents, &s.Filter(kAll), &ref, nearest);
    return ref;
}

// The argument is the thread count.
void BM_BakeCity(benchmark::State& state) {
    City& city = TheCity();
    city.world->bakeThreads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(city.world->BakeFromScene(city.scene));
    }
    state.counters["tiles"] = city.world->TileCount();
    state.counters["polygons"] = city.world->PolygonCount();
    // Covers the last bake only, while the benchmark's own time is the mean over all iterations.
    state.counters["bake_ms"] = city.world->lastBakeSeconds() * 1e3;
}
BENCHMARK(BM_BakeCity)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(1)->Arg(4);

void BM_SamplePosition(benchmark::State& state) {
    City& city = TheCity();
    size_t i = 0;
    NavMeshHit hit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            city.world->SamplePosition(city.nearMesh[i++ % kSamples], hit, 2.0f, kAll));
    }
}
BENCHMARK(BM_SamplePosition);

void BM_RawFindNearestPoly(benchmark::State& state) {
    City& city = TheCity();
    const detail::NavSurface& s = city.surface();
    size_t i = 0;
    float nearest[3];
    for (auto _ : state) {
        benchmark::DoNotOptimize(RawNearest(s, city.nearMesh[i++ % kSamples], 2.0f, nearest));
    }
}
BENCHMARK(BM_RawFindNearestPoly);

void BM_CalculatePath(benchmark::State& state) {
    City& city = TheCity();
    size_t i = 0;
    NavMeshPath path;
    size_t corners = 0;
    size_t complete = 0;
    for (auto _ : state) {
        const size_t k = i++ % kSamples;
        // 7 and 1024 share no factor, so in a round of 1024 each point is the goal exactly once:
        // start 0 goes to 3, start 200 to 1403 % 1024 = 379. A start never gets its own index as
        // goal. The raw version uses the same formula, so both search the same pairs.
        city.world->CalculatePath(city.onMesh[k], city.onMesh[(k * 7 + 3) % kSamples], kAll, path);
        corners += path.corners.size();
        complete += path.status == NavMeshPathStatus::Complete;
    }
    state.counters["corners"] = static_cast<double>(corners) / state.iterations();
    // A comparison adds 0 or 1, so this is the share of paths that reached their goal, from 0 to
    // 1.
    state.counters["complete"] = static_cast<double>(complete) / state.iterations();
}
BENCHMARK(BM_CalculatePath);

void BM_RawFindPathAndCorners(benchmark::State& state) {
    City& city = TheCity();
    const detail::NavSurface& s = city.surface();
    std::vector<dtPolyRef> polygons(NavMeshWorld::kMaxPathPolygons);
    // Room for 256 corners of three floats, the same limit that is passed to findStraightPath; the
    // two must change together. Both buffers are allocated once, outside the timed loop.
    std::vector<float> corners(3 * 256);
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ % kSamples;
        float start[3], end[3];
        // findPath works on polygon references and points on them, so both ends are looked up
        // first. The lookups are timed, as they are part of answering a query that starts from
        // plain positions.
        const dtPolyRef startRef = RawNearest(s, city.onMesh[k], 2.0f, start);
        const dtPolyRef endRef = RawNearest(s, city.onMesh[(k * 7 + 3) % kSamples], 2.0f, end);
        int count = 0;
        s.query->findPath(startRef, endRef, start, end, &s.Filter(kAll), polygons.data(), &count,
                          static_cast<int>(polygons.size()));
        int cornerCount = 0;
        // Turns the corridor of polygons into corner points. The null arguments leave out the
        // corner flags and polygon references, which Detour treats as optional.
        s.query->findStraightPath(start, end, polygons.data(), count, corners.data(), nullptr,
                                  nullptr, &cornerCount, 256, 0);
        benchmark::DoNotOptimize(cornerCount);
    }
}
BENCHMARK(BM_RawFindPathAndCorners);

void BM_CalculateShortPath(benchmark::State& state) {
    City& city = TheCity();
    size_t i = 0;
    NavMeshPath path;
    for (auto _ : state) {
        const auto& [from, to] = city.shortLegs[i++ % city.shortLegs.size()];
        city.world->CalculatePath(from, to, kAll, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
}
BENCHMARK(BM_CalculateShortPath);

void BM_RawShortPathAndCorners(benchmark::State& state) {
    City& city = TheCity();
    const detail::NavSurface& s = city.surface();
    std::vector<dtPolyRef> polygons(NavMeshWorld::kMaxPathPolygons);
    std::vector<float> corners(3 * 256);
    size_t i = 0;
    for (auto _ : state) {
        const auto& [from, to] = city.shortLegs[i++ % city.shortLegs.size()];
        float start[3], end[3];
        const dtPolyRef startRef = RawNearest(s, from, 2.0f, start);
        const dtPolyRef endRef = RawNearest(s, to, 2.0f, end);
        int count = 0;
        s.query->findPath(startRef, endRef, start, end, &s.Filter(kAll), polygons.data(), &count,
                          static_cast<int>(polygons.size()));
        int cornerCount = 0;
        s.query->findStraightPath(start, end, polygons.data(), count, corners.data(), nullptr,
                                  nullptr, &cornerCount, 256, 0);
        benchmark::DoNotOptimize(cornerCount);
    }
}
BENCHMARK(BM_RawShortPathAndCorners);

// A goal on a roof: the whole street network is searched and the path ends at the street
// point nearest the goal.
void BM_CalculatePartialPath(benchmark::State& state) {
    City& city = TheCity();
    size_t i = 0;
    NavMeshPath path;
    for (auto _ : state) {
        // Not wrapped here, because the starts and the roofs are lists of different lengths and
        // each needs its own modulus. The raw version below counts the same way, so the pairs come
        // in the same order.
        const size_t k = i++;
        city.world->CalculatePath(city.onMesh[k % kSamples], city.roofs[k % city.roofs.size()],
                                  kAll, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
}
BENCHMARK(BM_CalculatePartialPath);

void BM_RawPartialPathAndCorners(benchmark::State& state) {
    City& city = TheCity();
    const detail::NavSurface& s = city.surface();
    std::vector<dtPolyRef> polygons(NavMeshWorld::kMaxPathPolygons);
    std::vector<float> corners(3 * 256);
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++;
        float start[3], end[3];
        const dtPolyRef startRef = RawNearest(s, city.onMesh[k % kSamples], 2.0f, start);
        const dtPolyRef endRef = RawNearest(s, city.roofs[k % city.roofs.size()], 2.0f, end);
        int count = 0;
        s.query->findPath(startRef, endRef, start, end, &s.Filter(kAll), polygons.data(), &count,
                          static_cast<int>(polygons.size()));
        int cornerCount = 0;
        // When the goal cannot be reached, the corridor from findPath stops at the polygon it
        // found nearest to it, and Detour moves the end point onto that last polygon. The roof
        // position can therefore be passed unchanged.
        s.query->findStraightPath(start, end, polygons.data(), count, corners.data(), nullptr,
                                  nullptr, &cornerCount, 256, 0);
        benchmark::DoNotOptimize(cornerCount);
    }
}
BENCHMARK(BM_RawPartialPathAndCorners);

void BM_FindClosestEdge(benchmark::State& state) {
    City& city = TheCity();
    size_t i = 0;
    NavMeshHit hit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            city.world->FindClosestEdge(city.onMesh[i++ % kSamples], hit, kAll));
    }
}
BENCHMARK(BM_FindClosestEdge);

void BM_RawFindDistanceToWall(benchmark::State& state) {
    City& city = TheCity();
    const detail::NavSurface& s = city.surface();
    size_t i = 0;
    for (auto _ : state) {
        float start[3], hitPosition[3], hitNormal[3];
        float distance = 0;
        const dtPolyRef ref = RawNearest(s, city.onMesh[i++ % kSamples], 2.0f, start);
        // The search stops at 100 m and reports that distance if it meets no wall. It needs the
        // polygon under the start, so the lookup before it is timed too.
        s.query->findDistanceToWall(ref, start, 100.0f, &s.Filter(kAll), &distance, hitPosition,
                                    hitNormal);
        benchmark::DoNotOptimize(distance);
    }
}
BENCHMARK(BM_RawFindDistanceToWall);

// One agent walking a circle of 4 m/s steps at 60 frames per second.
Vector3 Step(size_t i) {
    // The heading turns one degree a step and each step is 4 / 60 = 0.067 m, so 360 steps make a
    // closed loop of 24 m, about 3.8 m in radius. Where nothing blocks it, the walk returns to its
    // start and never drifts across the city.
    const float angle = static_cast<float>(i % 360) * Mathf::Deg2Rad;
    return Vector3(std::cos(angle), 0, std::sin(angle)) * (4.0f / 60.0f);
}

void BM_AgentMove(benchmark::State& state) {
    City& city = TheCity();
    GameObject& object = city.scene.CreateObject("agent");
    // Placed on a street point before the agent component is added, and on the same point from
    // which the raw version starts.
    object.transform().SetPosition(city.onMesh[0]);
    NavMeshAgent& agent = object.AddComponent<NavMeshAgent>();
    size_t i = 0;
    for (auto _ : state) {
        agent.Move(Step(i++));
    }
    // The scene is shared, so the agent is removed at once and does not stay behind for later
    // benchmarks.
    city.scene.DestroyImmediate(object);
}
BENCHMARK(BM_AgentMove);

void BM_RawMoveAlongSurface(benchmark::State& state) {
    City& city = TheCity();
    const detail::NavSurface& s = city.surface();
    float position[3];
    dtPolyRef ref = RawNearest(s, city.onMesh[0], 2.0f, position);
    dtPolyRef visited[16];
    size_t i = 0;
    for (auto _ : state) {
        const Vector3 offset = Step(i++);
        const float target[3] = {position[0] + offset.x, position[1], position[2] + offset.z};
        int count = 0;
        s.query->moveAlongSurface(ref, position, target, &s.Filter(kAll), position, visited, &count,
                                  16);
        // The last visited polygon is the one the move ended on, and the next move must start from
        // it. With none reported, the old reference is kept.
        if (count > 0) {
            ref = visited[count - 1];
        }
        // moveAlongSurface does not fit the result to the height of the mesh, so the height is
        // read from the polygon afterwards and becomes the y of the next step.
        s.query->getPolyHeight(ref, position, &position[1]);
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_RawMoveAlongSurface);

}  // namespace

BENCHMARK_MAIN();
