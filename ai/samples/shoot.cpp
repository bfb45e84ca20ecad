/*
 * Shows a shot as a brief line. OnStart gathers the components and hides the line, ShootTarget
 * draws it from the gun to the shooter's current hitPoint, and a routine hides it again after
 * kLineTime.
 */
#include "ai/samples/shoot.h"

#include "platform/core/field_codecs.h"

namespace TarvixAIDemo {

void Shoot::Describe(engine::TypeBuilder<Shoot>& t) {
    t.Field("lr", &Shoot::lr)
        .Field("tarvix", &Shoot::tarvix)
        .Field("coverShooter", &Shoot::coverShooter)
        .Field("gun", &Shoot::gun)
        .Field("shootMaterial", &Shoot::shootMaterial)
        .Field("gunShot", &Shoot::gunShot)
        .Operation("ShootTarget", &Shoot::ShootTarget);
}

void Shoot::OnStart() {
    tarvix = GetComponent<TarvixAI>();
    coverShooter = GetComponent<TarvixAISpace::CoverShooterBehaviour>();
    lr = GetComponent<engine::LineRenderer>();
    if (lr) {
        lr->SetEnabled(false);
        lr->startWidth = kLineWidth;
        lr->endWidth = kLineWidth;
    }
}

void Shoot::ShootTarget() {
    // Line, shooter and gun are required, while the gunshot sound is optional and checked
    // separately.
    if (!lr || !coverShooter || !gun) {
        return;
    }
    lr->material = shootMaterial;
    if (gunShot) {
        gunShot->Play();
    }
    // The line starts 0.2 above the gun's position along world y.
    lr->SetPositions({gun->position() + engine::Vector3(0.0f, 0.2f, 0.0f), coverShooter->hitPoint});
    lr->SetEnabled(true);
    StartRoutine(HideLineLater());
}

engine::Routine Shoot::HideLineLater() {
    co_await engine::WaitSeconds{kLineTime};
    // Tested again because the renderer may have gone during the wait.
    if (lr) {
        lr->SetEnabled(false);
    }
}

}  // namespace TarvixAIDemo
