#pragma once
// Everything gameplay code needs from the engine core.
#include "platform/core/component.h"
#include "platform/core/events.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
