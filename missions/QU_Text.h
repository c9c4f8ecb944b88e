#pragma once
#include "missions/QuestUI.h"

// A mission panel that stays up and never pauses the game.
class QU_Text : public QuestUI {
public:
    static void Reflect(tw::FieldList<QU_Text>& f) { f.Field("t", &QU_Text::t); }

    tw::Ref<tw::Text> t;

    void Start() override {}
};
