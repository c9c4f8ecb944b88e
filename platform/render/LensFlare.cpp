#include "platform/render/LensFlare.h"

namespace tw {

TW_COMPONENT(LensFlare, Behaviour)

} // namespace tw
