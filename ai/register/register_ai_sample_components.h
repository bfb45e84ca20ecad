#pragma once

// Registers the sample interaction scripts of the test scenes with the scene-file registry.
void RegisterAiSampleComponents();
