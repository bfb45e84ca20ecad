#pragma once

// Registers the AI module's component types (the agent and its state behaviours) with the
// scene-file registry, and the agent's settings assets with their codecs.
void RegisterAiComponents();
