#pragma once
#include <optional>
#include <string>

#include "platform/math/Vector.h"
#include "platform/ui/Graphic.h"

// An invisible drag surface (usually full screen) that turns drags into look axes for
// the cameras; the values die away once the finger stops.
class KovOrbitHelper : public tw::Graphic {
public:
    static void Reflect(tw::FieldList<KovOrbitHelper>& f);

    static bool rotate;             // a drag is in progress on any orbit surface
    float scale = 0;                // (axis units per px) set before the first frame
    std::string xaxis = "Mouse X";  // named axis for sideways drags
    std::string yaxis = "Mouse Y";  // named axis for up and down drags
    float valx = 0;                 // current sideways look value
    float valy = 0;                 // current up and down look value
    bool shoulddrag = false;        // a drag has begun on it
    tw::Vector2 down;               // (px) last pointer position

    unsigned pointerEvents() const override { return tw::PointerMask::Dragging; }
    // Draws nothing; only catches pointers.
    void PopulateMesh(std::vector<tw::UIVertex>& out) const override { out.clear(); }

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnBeginDrag(const tw::PointerEvent& e) override;
    void OnDrag(const tw::PointerEvent& e) override;
    void OnEndDrag(const tw::PointerEvent& e) override;

private:
    std::optional<int> finger_; // the finger that looks round
};
