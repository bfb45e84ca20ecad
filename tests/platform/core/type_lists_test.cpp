/*
 * Checks the scene's lookups by component type against a slow but simple walk over its objects.
 * One test applies a series of changes to the same scene and compares both answers after each, for
 * a base type, a derived type and Transform, with and without inactive objects. Results are
 * compared as vectors of pointers, so the order has to match as well as the contents. The other
 * test makes its first lookup only after components were added, when a list has to be built from
 * what is already there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "recorder.h"

namespace engine::testing {
namespace {

class Marker : public Component {
    SANDBOX_COMPONENT(Marker, Component)
};
// Derives from Marker, so it belongs in the results for both types. Adding one has to update the
// base type's list as well as its own.
class SpecialMarker : public Marker {
    SANDBOX_COMPONENT(SpecialMarker, Marker)
};

// What a lookup by type returned before the scene kept lists: a walk over every object.
template <class T>
std::vector<T*> WalkedObjectsOfType(const Scene& scene, bool includeInactive) {
    std::vector<T*> found;
    for (const auto& object : scene.objects()) {
        // An object can be marked destroyed while it is still held by the scene, so that is
        // checked first. Only the object's active state counts here: a disabled component on an
        // active object is still returned.
        if (!object->destroyed() && (includeInactive || object->activeInHierarchy())) {
            for (T* component : object->GetComponents<T>()) {
                found.push_back(component);
            }
        }
    }
    return found;
}

// The lists answer exactly as the walk does, in the same order, after each change a frame
// can make: adding to old and new objects, destroying (pending, then done), deactivating,
// re-parenting, discarded loads.
TEST_F(SceneTest, LookupsByTypeMatchAWalkOverEveryObjectAfterEachChange) {
    // The changes below address objects by index in this vector: 0 to 3 are made here, and 4 is
    // the child that one of the changes adds.
    std::vector<GameObject*> made;
    for (int i = 0; i < 4; ++i) {
        made.push_back(&scene.CreateObject("o" + std::to_string(i)));
        made.back()->AddComponent<Marker>();
    }
    // The lists exist before the changes, so each change has to keep them right.
    ASSERT_EQ(scene.FindObjectsOfType<Marker>().size(), 4u);
    // No Transform was added by hand. Each object brings its own, so four objects give four.
    ASSERT_EQ(scene.FindObjectsOfType<Transform>().size(), 4u);

    // The entries build on each other and cannot be reordered freely. For instance, made[4] exists
    // only after the child was created, and it is moved under made[1] while its old parent is
    // inactive, so the move alone makes it active again. Destroying made[1] at the end then takes
    // that child along.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a derived type on an old object", [&] { made[1]->AddComponent<SpecialMarker>(); }},
        {"a second one on the first object", [&] { made[0]->AddComponent<Marker>(); }},
        {"a new child object",
         [&] {
             made.push_back(&scene.CreateObject("child", &made[2]->transform()));
             made.back()->AddComponent<SpecialMarker>();
         }},
        {"a destroy pending until the frame ends", [&] { scene.Destroy(*made[3]); }},
        {"the frame ends", [&] { scene.Step(1.0f / 60.0f); }},
        {"a component destroyed at once",
         [&] { scene.DestroyImmediate(*made[0]->GetComponent<Marker>()); }},
        {"a parent deactivated", [&] { made[2]->SetActive(false); }},
        {"a disabled component", [&] { made[1]->GetComponent<Marker>()->SetEnabled(false); }},
        {"a child moved to another parent",
         [&] { made[4]->transform().SetParent(&made[1]->transform()); }},
        {"the parent active again", [&] { made[2]->SetActive(true); }},
        {"a load that is discarded",
         [&] {
             // Objects created between Begin and End are provisional. Ending with false throws
             // them away, so their components must be gone from the lists too; ending with true,
             // as in the next entry, keeps them.
             scene.BeginDeferredCreation();
             scene.CreateObject("discarded").AddComponent<Marker>();
             scene.EndDeferredCreation(false);
         }},
        {"a load that is kept",
         [&] {
             scene.BeginDeferredCreation();
             scene.CreateObject("kept").AddComponent<SpecialMarker>();
             scene.EndDeferredCreation(true);
         }},
        {"an object destroyed at once", [&] { scene.DestroyImmediate(*made[1]); }},
    };
    for (const auto& [change, apply] : changes) {
        apply();
        // Both settings are tried after each change, since deactivating an object alters one
        // answer and must leave the other as it was.
        for (bool inactive : {false, true}) {
            EXPECT_EQ(scene.FindObjectsOfType<Marker>(inactive),
                      WalkedObjectsOfType<Marker>(scene, inactive))
                << change << ", inactive " << inactive;
            EXPECT_EQ(scene.FindObjectsOfType<SpecialMarker>(inactive),
                      WalkedObjectsOfType<SpecialMarker>(scene, inactive))
                << change << ", inactive " << inactive;
            EXPECT_EQ(scene.FindObjectsOfType<Transform>(inactive),
                      WalkedObjectsOfType<Transform>(scene, inactive))
                << change << ", inactive " << inactive;
            // The single lookup has to return the first element of the full result, or null when
            // there is none.
            const std::vector<Marker*> walked = WalkedObjectsOfType<Marker>(scene, inactive);
            EXPECT_EQ(scene.FindObjectOfType<Marker>(inactive),
                      walked.empty() ? nullptr : walked.front())
                << change;
        }
    }
}

// A list first asked for in the middle of a run starts from what the scene holds then.
TEST_F(SceneTest, AListFirstUsedLateSeesEarlierComponents) {
    GameObject& first = scene.CreateObject("first");
    first.AddComponent<Recorder>();
    scene.CreateObject("second").AddComponent<Recorder>();
    // Added after the second object's component, so the order of adding is first, second, first. A
    // list that merely recorded that order would differ from the walk, which finishes one object
    // before going on to the next.
    first.AddComponent<Recorder>();
    scene.Step(1.0f / 60.0f);
    // This is the first request for Recorder in this scene, made after a frame has already run.
    EXPECT_EQ(scene.FindObjectsOfType<Recorder>(), WalkedObjectsOfType<Recorder>(scene, false));
    EXPECT_EQ(scene.FindObjectsOfType<Recorder>()[1], first.GetComponents<Recorder>()[1])
        << "both of the first object's, in the order they were added, before the second's";
}

}  // namespace
}  // namespace engine::testing
