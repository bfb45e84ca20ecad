#pragma once
// Everything gameplay code needs from the audio module.
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_synth.h"
#include "platform/audio/footsteps.h"
#include "platform/audio/impact_sounds.h"
#include "platform/audio/sound_surface.h"
