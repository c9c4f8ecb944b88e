#include "ui/XLocalize.h"

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizationTable.h"
#include "platform/ui/Text.h"
#include "ui/PlayerLanguage.h"

TW_COMPONENT(XLocalize, tw::Behaviour)

void XLocalize::LoadKey() {
    PlayerLanguage::ApplyBeforeFirstText();
    if (gameObject()->GetComponent<tw::Text>()) {
        LoadText();
    } else if (gameObject()->GetComponent<tw::Image>()) {
        LoadPicture();
    }
}

void XLocalize::LoadText() {
    tw::Text* text = gameObject()->GetComponent<tw::Text>();
    // The scene's own text is the key for good: once translated, the label no longer holds it.
    if (Key.empty()) Key = text->text;
    std::optional<std::string> translation = tw::LocalizationTable::Get(gameObject(), Key);
    if (!translation) return;
    bool arabic = tw::LocalizationTable::SystemLanguageCode() == "ar";
    text->text = arabic ? Ek + *translation : *translation + Ek;
}

void XLocalize::LoadPicture() {
    tw::Image* image = gameObject()->GetComponent<tw::Image>();
    filePath = tw::LocalizationTable::Get(gameObject(), "FilePath").value_or("");
    std::optional<std::string> name = tw::LocalizationTable::Get(gameObject(), Key);
    if (!name) return;
    // Only a picture inside the resources folder is shown; otherwise the current one stays.
    std::optional<std::string> file = tw::LocalizationTable::ResourceFile(filePath + *name);
    if (!file) {
        tw::Log::Warning("XLocalize on " + gameObject()->path() + ": no picture \"" + filePath + *name +
                         "\" in the resources; keeping \"" + image->sprite + "\"");
        return;
    }
    image->sprite = *file;
}
