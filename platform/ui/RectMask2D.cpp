/*
 * Declares the mask to the component system with UIBehaviour as base.
 */
#include "platform/ui/RectMask2D.h"

#include "platform/engine/Reflection.h"

namespace tw {

TW_COMPONENT(RectMask2D, UIBehaviour)

} // namespace tw
