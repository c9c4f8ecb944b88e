#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// The level list of the menu: its buttons start a level of the chosen level pack. The chosen
// pack is process-wide, so the level scene's manager builds the same unlock keys.
class LevelSelector : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<LevelSelector>& f) {
        f.Field("levelcount", &LevelSelector::levelcount).Field("text", &LevelSelector::text);
    }

    static std::string lvltag; // the chosen pack's tag, the prefix of its unlock keys
    int levelcount = 0;        // kept for scene content; the buttons carry their own numbers
    static int lvlindex;       // build-order distance from the menu scene to the pack's scene
    std::string text;          // kept for scene content

    // Shows the top-right end of the scroll view this list sits in.
    void Start() override;

    // Plays `level` of the chosen pack: through the "Loading" screen's load screen when the
    // scene has one, else straight away. False (logged) when the pack's scene is not listed.
    bool LoadLevel(int level);

    // The build index of the chosen pack's scene seen from the active scene; -1 when not listed.
    static int PackScene();
    // Chooses the pack whose level scene has `buildIndex`, as its button in the menu scene (build
    // index 0) would, so a level started without the menu keeps that pack's progress. False (and
    // nothing chosen) when no pack button leads there.
    static bool ChoosePackOf(int buildIndex);
};
