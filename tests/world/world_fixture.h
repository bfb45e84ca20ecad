/*
 * Gives world tests a scene that runs without real time: the constructor resets the clock, seeds
 * the random generator, registers components, and adds the input, widget, physics and advert
 * systems. Tests then create objects and step frames of fixed length, so timing is counted in
 * frames. The advert back-end and build settings are installed globally, and the destructor
 * removes the back-end.
 */
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ads/ads.h"
#include "platform/ads/house_advert_card.h"
#include "platform/ads/house_adverts.h"
#include "platform/core/core.h"
#include "platform/core/scene_file.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_system.h"
#include "vehicles/register_vehicle_components.h"
#include "world/build_settings.h"
#include "world/register_world_components.h"

namespace world_test {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

// The house-advert back-end the tests install: one card, loads after half a second.
inline ads::HouseAdverts& InstallTestAdverts(float loadLatency = 0.5f, bool fail = false) {
    ads::HouseAdvertOptions options;
    options.cards = {{"Test Advert", "A line of text", Color(0.8f, 0.1f, 0.1f, 1.0f)}};
    options.initLatency = 0.0f;
    options.loadLatency = loadLatency;
    options.closeAfter = 3.0f;
    options.failLoads = fail;
    auto sdk = std::make_unique<ads::HouseAdverts>(options);
    // Taken before the move, which empties sdk; the object itself stays where it is on the heap.
    ads::HouseAdverts& installed = *sdk;
    ads::Install(std::move(sdk));
    return installed;
}

inline BuildSettings TestBuildSettings() {
    BuildSettings settings;
    settings.adUnitId = "test-unit";
    settings.adKeyword = "test-keyword";
    settings.socialPage = "https://example.org/studio";
    return settings;
}

// A scene with physics, input, widgets and adverts, a seeded generator and a fixed frame.
class WorldTest : public ::testing::Test {
  protected:
    WorldTest() {
        TimeState::Get().Reset();
        // A fixed seed gives every test the same random sequence from its start.
        Random::Seed(7);
        Log::SetStderrEnabled(false);
        RegisterPhysicsComponents();
        RegisterRenderComponents();
        RegisterUiComponents();
        RegisterVehicleComponents();
        RegisterWorldComponents();
        SceneFile::SetDataRoot(WORLD_DATA_DIR);
        BuildSettings::Set(TestBuildSettings());
        adverts = &InstallTestAdverts();
        input = &scene.AddSystem<InputDevices>();
        scene.AddSystem<UiSystem>();
        physics = &scene.AddSystem<PhysicsWorld>();
        scene.AddSystem<ads::AdvertSystem>();
    }
    // After this the adverts pointer must not be used. The scene and log members are destroyed
    // once this body is done.
    ~WorldTest() override {
        ads::Install(nullptr);
        Log::SetStderrEnabled(true);
    }

    void Frames(int count) { scene.Run(count, kFrame); }
    // Adding 0.5 rounds to the nearest frame instead of cutting down: 1.5 seconds gives 90.5, so
    // 90 frames. Meant for times of zero or more.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    // Presses and releases a key over two frames.
    void Tap(KeyCode key) {
        // The key stays down for one whole frame and is up for the next, so a tap also moves the
        // scene on by two frames.
        input->PressKey(key);
        Frames(1);
        input->ReleaseKey(key);
        Frames(1);
    }
    int CountNamed(const std::string& name) const {
        int count = 0;
        for (const auto& object : scene.objects()) {
            // Objects marked destroyed can still be in the list, so they are left out of the
            // count.
            count += !object->destroyed() && object->name() == name;
        }
        return count;
    }
    GameObject& Object(const std::string& name, const Vector3& position = Vector3::zero(),
                       Transform* parent = nullptr) {
        GameObject& object = scene.CreateObject(name, parent);
        object.transform().SetPosition(position);
        return object;
    }

    // Declared before the scene so that it is destroyed after it and outlasts the scene's
    // teardown.
    LogCapture log;
    Scene scene;
    InputDevices* input = nullptr;
    PhysicsWorld* physics = nullptr;
    ads::HouseAdverts* adverts = nullptr;
};

}  // namespace world_test
