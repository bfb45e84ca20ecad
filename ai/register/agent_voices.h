#pragma once

// Adds the agents' voice assets to AssetLibrary<TarvixAISpace::AudioScriptable>: "Guard
// Voice", "Gang Voice", "Civilian Voice" and "Companion Voice", each filled with the sound
// bank's barks of that character (alerts, surprise, attacks, hits, death and fleeing) for the
// kinds the behaviours ask for; registers the sound bank first, since the agent templates
// name its footsteps. Repeated calls are harmless.
void RegisterAgentVoices();
