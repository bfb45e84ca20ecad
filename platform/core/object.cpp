/*
 * Numbers objects in order of construction from one shared counter starting at 1.
 */
#include "platform/core/object.h"

namespace engine {
namespace {
uint64_t nextInstanceId = 1;
}

Object::Object() : instanceId_(nextInstanceId++) {}

}  // namespace engine
