/*
 * Switches between vehicles by turning all entries off and then one on, at start and on key input.
 * The key handling stores the chosen index in carNumber before passing it to changeCars, which
 * does not store it itself.
 */
#include "world/cycle_cars_alternative.h"

#include <array>
#include <string_view>

#include "platform/core/field_codecs.h"
#include "platform/input/input.h"

namespace {
// Key names in the order of the indices they select.
constexpr std::array<std::string_view, 14> kKeys{"1", "2", "3", "4", "5", "6", "7",
                                                 "8", "9", "0", "-", "=", "[", "]"};
}  // namespace

void CycleCarsAlternative::Describe(engine::TypeBuilder<CycleCarsAlternative>& t) {
    t.Field("cars", &CycleCarsAlternative::cars)
        .Field("carNumber", &CycleCarsAlternative::carNumber);
}

bool CycleCarsAlternative::HasEntry(int index) const {
    return index >= 0 && index < static_cast<int>(cars.size());
}

void CycleCarsAlternative::OnStart() {
    changeCars(carNumber);
}

void CycleCarsAlternative::OnUpdate() {
    if (engine::Input::GetKeyUp("space") && !cars.empty()) {
        // With three cars, 1 goes to 2 and 2 wraps to 0; an index past the end also goes to 0.
        carNumber = carNumber >= static_cast<int>(cars.size()) - 1 ? 0 : carNumber + 1;
        changeCars(carNumber);
    }
    for (size_t index = 0; index < kKeys.size(); ++index) {
        if (engine::Input::GetKeyDown(kKeys[index]) && HasEntry(static_cast<int>(index))) {
            carNumber = static_cast<int>(index);
            changeCars(carNumber);
        }
    }
}

void CycleCarsAlternative::changeCars(int number) {
    // Checked before the loop, so a bad index leaves the present vehicle active rather than
    // turning all of them off.
    if (!HasEntry(number)) {
        return;
    }
    for (const auto& car : cars) {
        engine::Require(car).SetActive(false);
    }
    engine::Require(cars[static_cast<size_t>(number)]).SetActive(true);
}
