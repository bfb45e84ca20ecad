#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

// The game's synthesised sounds. Noise comes from fixed-seed generators, so every run produces
// identical samples and the global random sequence is untouched. Each function renders afresh;
// RegisterSounds renders the whole bank once and adds it to AssetLibrary<AudioClip>.
namespace content::Sounds {

using Clip = std::shared_ptr<engine::AudioClip>;
using Clips = std::vector<Clip>;

// What a foot lands on.
enum class Surface { Concrete, Asphalt, Grass, Metal };
// What a blow or a bullet strikes.
enum class Impact { Punch, Body, Stone, Metal };
// Whose voice barks: each kind of agent sounds different.
enum class Character { Guard, Gang, Civilian, Companion };
// What a bark says.
enum class Bark { Alert, Surprised, Attack, Hit, Death, Flee };

constexpr int kFootstepVariants = 4;
constexpr int kImpactVariants = 3;

// Seamless loops, played at pitch 1 (idle) to 2 (top gear) by the vehicles.
Clip EngineHum();   // "Engine Hum": 1 s, a four-cylinder at 50 firings a second
Clip EngineIdle();  // "Engine Idle": 1 s, a loping idle at 30 firings a second
Clip BikeEngine();  // "Bike Engine": 1 s, a rasping single at 35 firings a second
Clip TyreSqueal();  // "Tyre Squeal": 1 s, a wavering high screech

// One-shots.
Clip PistolShot();  // "Pistol Shot" (also "Gunshot"): a sharp crack with a short room tail
Clip RifleShot();   // "Rifle Shot": a heavier crack and boom with a longer tail
Clip Gunshot();     // the bank's pistol shot (rendered once)
// "Punch 1".."3" (variant 0 also "Punch"): a fist landing, a slap on a thud.
Clip Punch(int variant = 0);
// "Body Hit 1".."3" (variant 0 also "Body Hit"): a bullet or a heavy blow striking a body.
Clip BodyHit(int variant = 0);
Clip BulletImpact(int variant);  // "Bullet Impact 1".."3": a bullet on stone, 3 with a ricochet
Clip MetalImpact(int variant);   // "Metal Impact 1".."3": a bullet on a car body, a ringing ping
Clip CarCrash(bool heavy);       // "Car Crash Light" / "Car Crash Heavy": metal, crunch, glass
Clip Explosion();                // "Explosion": a blast, a low boom and a long rumble
Clip Shell();                    // "Shell": the ping of a falling casing
// "Footstep <Surface> 1".."4" for Concrete, Asphalt, Grass and Metal; "Footstep" is concrete 1.
Clip Footstep(Surface surface, int variant);
// "<Character> <Bark> <n>", for example "Guard Alert 1": short spoken phrases.
Clip BarkClip(Character character, Bark bark, int variant);
int BarkVariants(Bark bark);

// Every sound above under its name, rendered afresh, plus the plain voices "Voice Low",
// "Voice Mid" and "Voice High".
Clips RenderAll();

// Renders the bank on the first call and adds it to AssetLibrary<AudioClip> (again on every
// call, so a cleared library is refilled).
void RegisterSounds();
// From the registered bank (rendered on first use).
Clips Footsteps(Surface surface);
Clips Impacts(Impact impact);
Clips Barks(Character character, Bark bark);

// Samples and bytes of the rendered bank, for the load report.
size_t BankBytes();

}  // namespace content::Sounds
