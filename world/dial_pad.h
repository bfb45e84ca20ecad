#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/template.h"
#include "platform/ui/text_label.h"

// The in-game phone: digit keys append to the number shown, dial runs the typed code. Twenty
// codes each create one vehicle from `cars` at the spawn point, wired to the scene's follow
// camera, its enter button and the control panel's cinematic cameras, and then ask the advert
// manager to show its advert; "8080" toggles moon gravity for the whole physics world. The
// typed text stays after dialing.
class DialPad : public engine::Component {
    SANDBOX_COMPONENT(DialPad, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<DialPad>& t);

    // Scene-set fields.
    engine::Handle<engine::TextLabel> numberShow;         // the digits typed so far
    std::vector<std::shared_ptr<engine::Template>> cars;  // indexed by the code table
    engine::Handle<engine::GameObject> carSpawnPoint;
    bool moonGravity = false;  // whether this pad has moon gravity on

    static constexpr float kMoonGravity = -1.62f;    // metres per second squared
    static constexpr float kNormalGravity = -9.81f;  // metres per second squared
    static constexpr const char* kMoonCode = "8080";
    // The spawn codes in table order: the code at index i spawns cars[i].
    static const std::vector<std::string>& SpawnCodes();

    void AddNumber(std::string x);
    void Clear();
    void Dial();

  private:
    void ToggleMoonGravity();
    void Spawn(size_t index);
};
