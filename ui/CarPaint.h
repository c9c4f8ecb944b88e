#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"

namespace tw {
class GameObject;
class Material;
}

// Paint of one vehicle part. The one highest in the vehicle answers "carcolor" and "carcolor2",
// paints every part below it and stores the colours in the current car's specs.
class CarPaint : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<CarPaint>& f);

    std::shared_ptr<tw::Material> mat; // this part's paint material, chosen at the start step
    bool initalized = false;           // the start step has run
    bool mainpaint = false;            // the vehicle's main paint component
    bool changereflection = true;      // also tint the reflection colour
    bool ikirenk = false;              // this part takes the second colour
    int32_t color2 = 0;                // declared; not read
    bool paren = false;                // the object has no parent
    std::string target = "carcolor";   // declared; the registration uses fixed names

    // Element 0 is the colour; an empty or ill-typed argument does nothing.
    void SetColor(const tw::Args& parameters);
    void SetColor2(const tw::Args& parameters);
    // The start step; runs once.
    void Init();

    // The name a car part's colours are stored under, so every car keeps its own: that of the
    // body it rides on, else of the highest object above it (or itself) with a paint component.
    static std::string CarName(const tw::GameObject& part);
    // Paints every part of `car` with the colours stored for it; stores nothing.
    static void RestoreStored(tw::GameObject& car);

    void Start() override;

private:
    // Paints this part; the main component also stores and hands the colour on.
    void ApplyColor(const tw::Color& c, bool forward);
    void ApplyColor2(const tw::Color& c, bool forward);
};
