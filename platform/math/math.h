#pragma once
// Everything in the math module: scalar helpers, vectors, rotations, colours and matrices.
#include "platform/math/color.h"
#include "platform/math/mathf.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/math/vector4.h"
