/*
 * Steps a renderer's texture offset through a sheet of equal frames. Start derives the frame size
 * and the frame count, which the later modulo relies on; each update then waits out the delay,
 * turns level time into a tick and shows one frame when that tick has changed. The tick sets the
 * pace, while a separate counter picks the frame.
 */
#include "world/tiled_texture_animation.h"

#include "platform/core/field_codecs.h"

#include <cmath>

namespace {
constexpr const char* kMainTex = "_MainTex";
}  // namespace

void Tiled_Texture_Animation::Describe(engine::TypeBuilder<Tiled_Texture_Animation>& t) {
    t.Field("_uvTieX", &Tiled_Texture_Animation::_uvTieX)
        .Field("_uvTieY", &Tiled_Texture_Animation::_uvTieY)
        .Field("_fps", &Tiled_Texture_Animation::_fps)
        .Field("mWaitBeforeStart", &Tiled_Texture_Animation::mWaitBeforeStart)
        .Field("mLoopStartFrame", &Tiled_Texture_Animation::mLoopStartFrame);
}

void Tiled_Texture_Animation::OnStart() {
    // A sheet without columns or rows has no frame size (a division by zero).
    if (_uvTieX <= 0 || _uvTieY <= 0) {
        engine::Log::Warning("Tiled_Texture_Animation on " + gameObject().name() +
                             " needs _uvTieX and _uvTieY above 0; disabled");
        SetEnabled(false);
        return;
    }
    mStartWait = mWaitBeforeStart;
    _size = engine::Vector2(1.0f / static_cast<float>(_uvTieX), 1.0f / static_cast<float>(_uvTieY));
    _myRenderer = gameObject().GetComponent<engine::MeshRenderer>();
    if (!_myRenderer) {
        SetEnabled(false);
        return;
    }
    engine::Material& material = *_myRenderer->material();
    material.SetTextureScale(kMainTex, _size);
    material.SetTextureOffset(kMainTex, engine::Vector2(0.0f, 1.0f - _size.y));
    mMaxFrames = _uvTieX * _uvTieY;
    // On a 2 x 1 sheet the default loop start of 3 lies past the last frame, so it becomes 0.
    if (mLoopStartFrame >= mMaxFrames) {
        mLoopStartFrame = 0;
    }
    mFrameCntr = 0;
}

void Tiled_Texture_Animation::FrameIndices(int frame) {
    iX = static_cast<float>(frame % _uvTieX);
    // Rows count from 1 because the offset is measured down from 1: on a 4 x 4 sheet frame 5 gives
    // column 1, row 2, hence offset (0.25, 0.5).
    iY = static_cast<float>((frame / _uvTieX + 1) % _uvTieY);
}

void Tiled_Texture_Animation::OnUpdate() {
    if (mStartWait > 0.0f) {
        mStartWait -= engine::Time::deltaTime();
        if (mStartWait >= 0.0f) {
            return;
        }
        mStartWait = 0.0f;
    }
    const int tick =
        static_cast<int>(std::trunc(engine::Time::timeSinceLevelLoad() * _fps)) % mMaxFrames;
    // The last tick starts at -1, so the first update after the delay shows a frame even at tick
    // 0.
    if (tick == mLastCntr) {
        return;
    }
    FrameIndices(mFrameCntr);
    engine::Require(_myRenderer)
        .material()
        ->SetTextureOffset(kMainTex, engine::Vector2(_size.x * iX, 1.0f - _size.y * iY));
    ++mFrameCntr;
    if (mFrameCntr == mMaxFrames) {
        mFrameCntr = mLoopStartFrame;
        FrameIndices(mFrameCntr);
    }
    mLastCntr = tick;
}
