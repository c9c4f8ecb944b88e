/*
 * Ties a slider to the render quality level. Start shows the stored level, or the level in use
 * when none is stored, and each change notification sets, stores and saves a level.
 */
#include "ui/QualitySlider.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/log/Log.h"
#include "platform/render/QualitySettings.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Slider.h"

using namespace tw;

TW_COMPONENT(QualitySlider, Behaviour)

void QualitySlider::Start() {
    slider = GetComponent<Slider>();
    if (!slider) {
        Log::Error("QualitySlider on \"" + gameObject()->path() + "\": no Slider on the same object");
        return;
    }
    // Added before setValue, because the stored level is applied only through this listener.
    slider->onValueChanged.AddListener([this](float v) { ChangeQuality(v); }, this);
    // A stored level other than the scene's value applies and stores at once, through the notification.
    slider->setValue(static_cast<float>(Settings::GetInt("quality", QualitySettings::GetQualityLevel())));
}

void QualitySlider::ChangeQuality(float level) {
    QualitySettings::SetQualityLevel(static_cast<int>(level));
    // Read back after setting, so the store holds the level actually in use rather than the one
    // requested.
    int used = QualitySettings::GetQualityLevel();
    Settings::SetInt("quality", used);
    if (!Settings::Save()) Log::Error("QualitySlider: saving \"quality\" failed");
}
