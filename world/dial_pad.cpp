/*
 * Collects digits in a text label and, on Dial, looks the whole text up in a code table. The label
 * is the only store of what was typed, so AddNumber, Clear and Dial all work on it directly. Dial
 * passes the position of a matching code to Spawn as the index into cars, sends the moon code to
 * ToggleMoonGravity and ignores other text.
 */
#include "world/dial_pad.h"

#include <algorithm>

#include "platform/core/field_codecs.h"
#include "platform/physics/physics.h"
#include "player/input_system_manager.h"
#include "vehicles/camera_follow.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_door.h"
#include "vehicles/cinematic_view.h"
#include "world/ad_manager.h"
#include "world/vehicle_wiring.h"

void DialPad::Describe(engine::TypeBuilder<DialPad>& t) {
    t.Field("numberShow", &DialPad::numberShow)
        .Field("cars", &DialPad::cars)
        .Field("carSpawnPoint", &DialPad::carSpawnPoint)
        .Field("moonGravity", &DialPad::moonGravity)
        .Operation("AddNumber", &DialPad::AddNumber)
        .Operation("Clear", &DialPad::Clear)
        .Operation("Dial", &DialPad::Dial);
}

const std::vector<std::string>& DialPad::SpawnCodes() {
    // Order matters, because a code's position picks its vehicle: "1111" is tenth and spawns
    // cars[9]. Inserting a code in the middle shifts the vehicles of those after it.
    static const std::vector<std::string> codes{
        "1000", "2000", "3000", "4000", "5000", "6000", "7000", "8000", "9000", "1111",
        "2222", "3333", "4444", "5555", "6666", "7777", "8888", "9999", "2054", "4472"};
    return codes;
}

void DialPad::AddNumber(std::string x) {
    numberShow->text += x;
}

void DialPad::Clear() {
    numberShow->text.clear();
}

void DialPad::Dial() {
    const std::string& typed = numberShow->text;
    const auto& codes = SpawnCodes();
    const auto match = std::find(codes.begin(), codes.end(), typed);
    if (match != codes.end()) {
        Spawn(static_cast<size_t>(match - codes.begin()));
    } else if (typed == kMoonCode) {
        ToggleMoonGravity();
    }
}

void DialPad::ToggleMoonGravity() {
    // Flipped before gravity is chosen from it, so the first dial sets -1.62 and the second goes
    // back to -9.81.
    moonGravity = !moonGravity;
    engine::Physics::SetGravity({0.0f, moonGravity ? kMoonGravity : kNormalGravity, 0.0f});
}

void DialPad::Spawn(size_t index) {
    // The table may be longer than the scene's car list; a code with no template does nothing.
    if (index >= cars.size() || !cars[index]) {
        return;
    }
    engine::GameObject* vehicle =
        cars[index]->Instantiate(scene(), engine::Require(carSpawnPoint).transform().position(),
                                 engine::Quaternion::identity());
    if (!vehicle) {
        return;
    }
    if (!vehicle->GetComponent<Dravik::CarController::CarController>()) {
        throw engine::MissingReference("the new vehicle cannot be wired to \"CameraFollow\"");
    }
    WireVehicleToScene(scene(), *vehicle);
    engine::Require(AdManager::instance).ShowAd();
}
