#pragma once
#include <string>
#include <unordered_map>

#include "core/NavigationObject.h"
#include "platform/engine/Component.h"

// The registry of screens by name, rebuilt by the manager of each scene before its first frame.
class NavigationManager : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<NavigationManager>& f);

    // Weak entries: a screen of an unloaded scene reads as absent.
    static std::unordered_map<std::string, tw::Ref<NavigationObject>>& vals();
    // The screen the navigation buttons treat as shown.
    static tw::Ref<NavigationObject>& current();
    bool init = true; // cleared when the registry is rebuilt

    void Start() override;

    // Registers obj under key, replacing what was there; an empty key is ignored.
    static void Set(const std::string& key, NavigationObject* obj);
    static NavigationObject* Get(const std::string& key);
    // Opens (true) or closes (false) the named screen; unknown names do nothing, and opening one
    // that no scene of the index has is logged as a warning, once per name.
    static void SetActive(const std::string& key, bool val);

    // The back key, checked every frame by the game manager: in a level ("Game" shown) it
    // empties the named actions and loads scene `starter`; elsewhere it shows "exit".
    static void HandleBackKey(int starter);
};
