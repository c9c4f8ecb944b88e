/*
 * Asks the engine to quit when the object is clicked.
 */
#include "ui/ExitAppOnClick.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

TW_COMPONENT(ExitAppOnClick, tw::Behaviour)

void ExitAppOnClick::OnPointerClick(const tw::PointerEvent&) { tw::Engine::Get().Quit(); }
