#include "ai/behaviours/normal_state_behaviour.h"
