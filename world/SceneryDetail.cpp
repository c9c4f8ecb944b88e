/*
 * Compares the quality level once, at Start; an object whose minQuality equals it stays.
 */
#include "world/SceneryDetail.h"

#include "platform/engine/GameObject.h"
#include "platform/render/QualitySettings.h"

TW_COMPONENT(SceneryDetail, tw::Behaviour)

void SceneryDetail::Start() {
    if (tw::QualitySettings::GetQualityLevel() < minQuality) gameObject()->SetActive(false);
}
