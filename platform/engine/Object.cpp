/*
 * Gives each object a liveness cell and an id, counted up from 1.
 */
#include "platform/engine/Object.h"

namespace tw {
namespace {
uint64_t nextId = 1;
}

Object::Object() : handle_(std::make_shared<Handle>()), id_(nextId++) { handle_->object = this; }

Object::~Object() { handle_->object = nullptr; }

} // namespace tw
