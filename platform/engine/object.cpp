// Object: the identity and the life token every Ref looks at.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/engine.h"

namespace dm {

namespace {
uint64_t g_nextId = 0;
}  // namespace

void detail::RefDereferencedEmpty(bool wasGone) {
  std::fprintf(stderr, "error: a Ref was dereferenced %s\n",
               wasGone ? "after its object was gone" : "without an object");
  std::abort();
}

Object::Object() : life_(std::make_shared<detail::Life>()), id_(++g_nextId) {}

Object::~Object() {
  life_->alive = false;
}

}  // namespace dm
