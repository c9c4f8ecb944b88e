#pragma once
#include <array>
#include <vector>

#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBehaviour.h"

namespace tw {

class RectTransform;

// Space kept clear inside a rect, in canvas px.
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    static void Reflect(FieldList<RectOffset>& f);
};

// Places the active children that have a RectTransform inside this object's rect,
// in sibling order, after every LateUpdate (and whenever SetLayout is called).
// Children are anchored to the top left of the group; their pivots are kept.
class LayoutGroup : public UIBehaviour {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft; // where the children sit when they do not fill the rect

    static void Reflect(FieldList<LayoutGroup>& f);

    virtual void SetLayout() = 0;
    void LateUpdate() override { SetLayout(); }

protected:
    std::vector<RectTransform*> LaidOutChildren() const;
    // Puts a child's rect at (left, top) from the group's top-left corner, `size` big (canvas px).
    void Place(RectTransform& child, float left, float top, const Vector2& size) const;
    // The group's inner size after padding (canvas px).
    Vector2 InnerSize() const;
    // 0, 0.5 or 1: how far along the free space the children sit on each axis (x from left, y from top).
    Vector2 AlignmentFraction() const;
};

// A row or a column with spacing between children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;                 // (canvas px) between neighbours
    bool childControlWidth = false;    // set the children's widths (a row shares its width equally)
    bool childControlHeight = false;   // set the children's heights (a column shares its height equally)
    bool childForceExpandWidth = true; // spread free width into the children's slots
    bool childForceExpandHeight = true;

    static void Reflect(FieldList<HorizontalOrVerticalLayoutGroup>& f);

protected:
    void Lay(int mainAxis);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void SetLayout() override { Lay(0); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void SetLayout() override { Lay(1); }
};

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
template <>
struct EnumNames<GridCorner> {
    static constexpr std::array<const char*, 4> names{"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
};
template <>
struct EnumNames<GridAxis> {
    static constexpr std::array<const char*, 2> names{"Horizontal", "Vertical"};
};
template <>
struct EnumNames<GridConstraint> {
    static constexpr std::array<const char*, 3> names{"Flexible", "FixedColumnCount", "FixedRowCount"};
};

// Equal cells filled row by row (or column by column) from a start corner.
class GridLayoutGroup : public LayoutGroup {
public:
    Vector2 cellSize{100, 100}; // (canvas px)
    Vector2 spacing;            // (canvas px) between cells
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;    // columns or rows when the constraint fixes them

    static void Reflect(FieldList<GridLayoutGroup>& f);

    void SetLayout() override;
};

} // namespace tw
