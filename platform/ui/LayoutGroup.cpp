/*
 * Works out where the children of a row, column or grid go and writes the result into their
 * RectTransforms. Both layouts take the same path: collect the children, take the inner size and
 * alignment, compute a top-left offset per child, and hand it to Place, which does the writing.
 * Offsets are measured from the padded corner with y growing downwards until Place turns them into
 * the y-up space. Nothing is cached, so each call starts again from the current fields and rects.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace tw {

TW_COMPONENT(LayoutGroup, UIBehaviour)
TW_COMPONENT(HorizontalOrVerticalLayoutGroup, LayoutGroup)
TW_COMPONENT(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)
TW_COMPONENT(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)
TW_COMPONENT(GridLayoutGroup, LayoutGroup)

void RectOffset::Reflect(FieldList<RectOffset>& f) {
    f.Field("left", &RectOffset::left).Field("right", &RectOffset::right).Field("top", &RectOffset::top).Field("bottom", &RectOffset::bottom);
}

void LayoutGroup::Reflect(FieldList<LayoutGroup>& f) {
    f.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
}

void HorizontalOrVerticalLayoutGroup::Reflect(FieldList<HorizontalOrVerticalLayoutGroup>& f) {
    f.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
}

void GridLayoutGroup::Reflect(FieldList<GridLayoutGroup>& f) {
    f.Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

std::vector<RectTransform*> LayoutGroup::LaidOutChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* child : gameObject()->transform().children()) {
        GameObject* go = child->gameObject();
        // A skipped child takes no slot, so the siblings after it close up.
        if (!go->alive() || !go->activeSelf()) continue;
        if (RectTransform* rt = go->GetComponent<RectTransform>()) out.push_back(rt);
    }
    return out;
}

void LayoutGroup::Place(RectTransform& child, float left, float top, const Vector2& size) const {
    // With both anchors on one point the parent's size adds nothing, so sizeDelta is the child's
    // whole size.
    child.anchorMin = {0, 1};
    child.anchorMax = {0, 1};
    child.sizeDelta = size;
    // Converts a top-left offset into a pivot position. The y is negated because the parent's
    // space has y up, and 1 - pivot.y is the share of the height above the pivot: top 10, height
    // 40 and pivot.y 0.5 give -(10 + 20) = -30.
    child.anchoredPosition = {left + size.x * child.pivot.x, -(top + size.y * (1 - child.pivot.y))};
}

Vector2 LayoutGroup::InnerSize() const {
    const RectTransform* rt = gameObject()->GetComponent<RectTransform>();
    Vector2 size = rt ? rt->rect().size() : Vector2{};
    // Padding wider than the rect gives 0, so the layouts do not start from a negative size.
    return {std::max(0.0f, size.x - static_cast<float>(padding.left + padding.right)),
            std::max(0.0f, size.y - static_cast<float>(padding.top + padding.bottom))};
}

Vector2 LayoutGroup::AlignmentFraction() const {
    int i = static_cast<int>(childAlignment);
    // Relies on TextAnchor being ordered three to a row, left to right and then top to bottom.
    // Value 5 gives 5 % 3 = 2, so x is 1, and 5 / 3 = 1, so y is 0.5.
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

// Lays the children along mainAxis, 0 for a row and 1 for a column; the same number indexes
// Vector2. All sizes are settled in a first pass, because the free space must be known before the
// first child can be placed.
void HorizontalOrVerticalLayoutGroup::Lay(int mainAxis) {
    std::vector<RectTransform*> kids = LaidOutChildren();
    if (kids.empty()) return;
    const int cross = 1 - mainAxis;
    const auto n = static_cast<float>(kids.size());
    const Vector2 inner = InnerSize();
    const Vector2 align = AlignmentFraction();
    const bool controlMain = mainAxis == 0 ? childControlWidth : childControlHeight;
    const bool controlCross = mainAxis == 0 ? childControlHeight : childControlWidth;
    const bool expandMain = mainAxis == 0 ? childForceExpandWidth : childForceExpandHeight;
    // An infinite or NaN spacing would spread into the position of each child, so it counts as 0.
    const float gap = std::isfinite(spacing) ? spacing : 0.0f;
    const float avail = inner[mainAxis] - gap * (n - 1);

    std::vector<Vector2> sizes;
    float used = 0;
    for (RectTransform* k : kids) {
        Vector2 s = k->rect().size();
        // Equal shares use up avail, leaving no free space to expand into or align with.
        if (controlMain) s[mainAxis] = std::max(0.0f, avail / n);
        if (controlCross) s[cross] = inner[cross];
        sizes.push_back(s);
        used += s[mainAxis];
    }
    float free = avail - used;
    float extra = expandMain && free > 0 ? free / n : 0;
    // Free space is used once: it either widens the slots or shifts the whole run, not both. With
    // avail 300 and three children of 60, free is 120: expanding gives slots of 100 from position
    // 0, while centring without expansion starts at 60. Children that overfill the group start at
    // 0 and run past the far edge.
    float pos = extra > 0 || free <= 0 ? 0 : free * align[mainAxis];
    for (size_t i = 0; i < kids.size(); ++i) {
        const Vector2& s = sizes[i];
        float slot = s[mainAxis] + extra;
        Vector2 at;
        // Inside a widened slot the child keeps its size and sits by the alignment: 60 in a slot
        // of 100, centred, moves by 20.
        at[mainAxis] = pos + (slot - s[mainAxis]) * align[mainAxis];
        at[cross] = (inner[cross] - s[cross]) * align[cross];
        Place(*kids[i], static_cast<float>(padding.left) + at.x, static_cast<float>(padding.top) + at.y, s);
        pos += slot + gap;
    }
}

void GridLayoutGroup::SetLayout() {
    std::vector<RectTransform*> kids = LaidOutChildren();
    if (kids.empty()) return;
    const int n = static_cast<int>(kids.size());
    const Vector2 inner = InnerSize();
    const Vector2 cell{std::max(0.0f, cellSize.x), std::max(0.0f, cellSize.y)};
    auto fit = [](float room, float c, float gap) {
        // A row of k cells has k - 1 gaps, so adding one gap to the room makes it divide evenly:
        // room 320, cell 100 and gap 10 give 330 / 110 = 3. The 0.001 keeps rounding from losing a
        // cell that just fits. At least one cell is returned, also when cell plus gap is not
        // positive and cannot be divided by.
        return c + gap > 0 ? std::max(1, static_cast<int>(std::floor((room + gap + 0.001f) / (c + gap)))) : 1;
    };
    int cols = 1, rows = 1;
    switch (constraint) {
    case GridConstraint::FixedColumnCount: cols = std::max(1, constraintCount); break;
    case GridConstraint::FixedRowCount: rows = std::max(1, constraintCount); break;
    case GridConstraint::Flexible:
        if (startAxis == GridAxis::Horizontal) {
            cols = fit(inner.x, cell.x, spacing.x);
        } else {
            rows = fit(inner.y, cell.y, spacing.y);
        }
        break;
    }
    // The count that is not fixed follows from the number of children.
    bool byRows = constraint == GridConstraint::FixedColumnCount ||
                  (constraint == GridConstraint::Flexible && startAxis == GridAxis::Horizontal);
    if (byRows) {
        // Integer division rounded up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
        rows = (n + cols - 1) / cols;
    } else {
        cols = (n + rows - 1) / rows;
    }
    // Fewer children than columns shrink the block, so 2 children in 5 fixed columns are aligned
    // as a block of 2.
    const int usedCols = byRows ? std::min(cols, n) : cols;
    const int usedRows = byRows ? rows : std::min(rows, n);
    const Vector2 block{static_cast<float>(usedCols) * cell.x + static_cast<float>(usedCols - 1) * spacing.x,
                        static_cast<float>(usedRows) * cell.y + static_cast<float>(usedRows - 1) * spacing.y};
    const Vector2 align = AlignmentFraction();
    const Vector2 start{(inner.x - block.x) * align.x, (inner.y - block.y) * align.y};
    const bool fromRight = startCorner == GridCorner::UpperRight || startCorner == GridCorner::LowerRight;
    const bool fromBottom = startCorner == GridCorner::LowerLeft || startCorner == GridCorner::LowerRight;
    for (int i = 0; i < n; ++i) {
        bool rowMajor = startAxis == GridAxis::Horizontal;
        // The fill order follows startAxis alone, whichever count was fixed. With 3 columns, child
        // 4 of a horizontal fill lands at x 1, y 1.
        int x = rowMajor ? i % usedCols : i / usedRows;
        int y = rowMajor ? i / usedCols : i % usedRows;
        // A start corner on the right or bottom mirrors the index within the used block, so the
        // block itself stays where the alignment put it.
        if (fromRight) x = usedCols - 1 - x;
        if (fromBottom) y = usedRows - 1 - y;
        Place(*kids[static_cast<size_t>(i)],
              static_cast<float>(padding.left) + start.x + static_cast<float>(x) * (cell.x + spacing.x),
              static_cast<float>(padding.top) + start.y + static_cast<float>(y) * (cell.y + spacing.y), cell);
    }
}

} // namespace tw
