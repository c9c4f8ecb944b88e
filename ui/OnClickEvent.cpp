#include "ui/OnClickEvent.h"

using namespace tw;

TW_COMPONENT(OnClickEvent, Behaviour)

void OnClickEvent::OnPointerClick(const PointerEvent&) { sendit.Invoke(gameObject()); }
