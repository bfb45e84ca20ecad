#pragma once
// Everything gameplay code needs from the animation module.
#include "platform/animation/animation_clip.h"
#include "platform/animation/animation_system.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/animation/humanoid.h"
#include "platform/animation/rig.h"
