#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "missions/LevelManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

// The mission panel: shows the level's mission lines at the start, with the game paused for
// three seconds of real time, then resumes the game and removes itself.
class QuestUI : public tw::Behaviour {
public:
    // One prepared line of the panel.
    struct uiitem {
        std::string key;             // the mission-line key it shows
        tw::Ref<tw::GameObject> obj; // hidden until a line with its key is shown
        tw::Ref<tw::Text> text;
        tw::Ref<tw::Image> image;
        static void Reflect(tw::FieldList<uiitem>& f) {
            f.Field("key", &uiitem::key)
                .Field("obj", &uiitem::obj)
                .Field("text", &uiitem::text)
                .Field("image", &uiitem::image);
        }
    };

    static void Reflect(tw::FieldList<QuestUI>& f) { f.Field("items", &QuestUI::items); }

    std::vector<uiitem> items;
    std::unordered_map<std::string, uiitem> dic; // the items by key

    static constexpr float ShowTime = 3; // (s) of real time the panel stays up

    void setitems(const std::vector<LevelManager::TQuest>& q);
    // Authoring: one item per child, texts and images found under each.
    void set();
    tw::Routine disable();

    void Awake() override;
    void Start() override;
};
