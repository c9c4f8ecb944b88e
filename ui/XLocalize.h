#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// Fills the text or image on its object from the localisation table, and again whenever
// the table's language changes.
class XLocalize : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<XLocalize>& f) {
        f.Field("Key", &XLocalize::Key).Field("Ek", &XLocalize::Ek).Message("LoadKey", &XLocalize::LoadKey);
    }

    std::string Key;      // the table key; empty on a text: the text from the scene is the key
    std::string Ek;       // appended to the translation (put in front on Arabic devices)
    std::string filePath; // run-time: the picture folder the table names under "FilePath"

    void Awake() override { LoadKey(); }
    // Applies the translation of the current language.
    void LoadKey();

private:
    void LoadText();
    void LoadPicture();
};
