#pragma once
#include "platform/core/core.h"
#include "platform/render/mesh_renderer.h"

// Plays a sprite sheet of _uvTieX x _uvTieY frames by moving the "_MainTex" offset, one frame
// per clock tick of _fps ticks a second (missed ticks slow it down rather than skip frames);
// after the last frame it loops from mLoopStartFrame. A sheet with no columns or rows, or an
// object without a renderer, disables the component at start.
class Tiled_Texture_Animation : public engine::Component {
    SANDBOX_COMPONENT(Tiled_Texture_Animation, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<Tiled_Texture_Animation>& t);

    int _uvTieX = 1;  // columns, > 0
    int _uvTieY = 1;  // rows, > 0
    float _fps = 10.0f;
    float mWaitBeforeStart = 0.0f;  // seconds
    int mLoopStartFrame = 3;
    float mStartWait = 0.0f;  // seconds left of the delay
    float iX = 0.0f;
    float iY = 1.0f;
    int mMaxFrames = 0;
    int mFrameCntr = 0;
    engine::Vector2 _size;
    engine::Handle<engine::MeshRenderer> _myRenderer;
    int mLastCntr = -1;

    void OnStart() override;
    void OnUpdate() override;

  private:
    void FrameIndices(int frame);
};
