#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// Free play's own traffic in a scene that also holds a level pack (the city's rival cars and
// bombers): removed when a level is played, so that only the level's own enemies are about.
class LevelClears : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<LevelClears>& f) { f.Field("objects", &LevelClears::objects); }

    std::vector<tw::Ref<tw::GameObject>> objects; // free-play objects a level does without

    void Awake() override;
};
