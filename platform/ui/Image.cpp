/*
 * Produces an image's triangles: a full quad when simple, a cut quad for a horizontal or vertical
 * fill, or a fan around the centre for a radial one. Positions and uv are cut by the same
 * fraction, so a partial fill uncovers the sprite without stretching it. PopulateMesh only
 * appends; Graphic::BuildMesh clears the list first.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/math/Mathf.h"
#include "platform/ui/RectTransform.h"

namespace tw {

TW_COMPONENT(Image, Graphic)

void Image::Reflect(FieldList<Image>& f) {
    f.Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise);
}

namespace {

struct Corner {
    Vector2 pos;
    Vector2 uv;
};

// Two triangles share the diagonal from bottom left to top right and wind the same way.
void Quad(std::vector<UIVertex>& out, const Rect& r, const Rect& uv, const Color& c) {
    const Corner bl{r.min(), uv.min()}, tl{{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMax()}}, tr{r.max(), uv.max()},
        br{{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMin()}};
    for (const Corner* k : {&bl, &tl, &tr, &bl, &tr, &br}) out.push_back({k->pos, c, k->uv});
}

// A point on the rect's border at `angle` (deg, counter-clockwise from +x) seen from its centre.
Vector2 BorderPoint(const Rect& r, float angle) {
    float rad = angle * Mathf::Deg2Rad;
    Vector2 dir{std::cos(rad), std::sin(rad)};
    float hx = r.width * 0.5f, hy = r.height * 0.5f;
    // Distance along the ray to the left or right side. A nearly vertical ray gets infinity, which
    // avoids dividing by almost 0 and leaves the choice to ty.
    float tx = std::fabs(dir.x) > 1e-6f ? hx / std::fabs(dir.x) : Mathf::Infinity;
    float ty = std::fabs(dir.y) > 1e-6f ? hy / std::fabs(dir.y) : Mathf::Infinity;
    // The nearer side wins: in a 200x100 rect at 0 degrees, tx is 100 and ty infinite, so the
    // point lies 100 right of the centre.
    float t = std::min(tx, ty);
    return r.center() + dir * t;
}

} // namespace

void Image::PopulateMesh(std::vector<UIVertex>& out) const {
    const RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    Rect uv{0, 0, 1, 1};
    if (type == ImageType::Simple) {
        Quad(out, r, uv, color);
        return;
    }
    float amount = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 0.0f;
    if (amount <= 0) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        bool hor = fillMethod == FillMethod::Horizontal;
        bool fromEnd = fillOrigin == 1;
        Rect part = r, partUv = uv;
        if (hor) {
            part.width = r.width * amount;
            partUv.width = amount;
            if (fromEnd) {
                // A width of 200 at 0.25 leaves a part 50 wide that starts 150 in, with uv from
                // 0.75 to 1.
                part.x = r.xMax() - part.width;
                partUv.x = 1 - amount;
            }
        } else {
            part.height = r.height * amount;
            partUv.height = amount;
            if (fromEnd) {
                part.y = r.yMax() - part.height;
                partUv.y = 1 - amount;
            }
        }
        Quad(out, part, partUv, color);
        return;
    }
    // Radial: a fan from the centre, starting at the origin side; the rect's corners
    // split the fan so every triangle's outer edge lies on the border.
    static constexpr float kStartAngle[4] = {270, 0, 90, 180};
    float start = kStartAngle[std::clamp(fillOrigin, 0, 3)];
    // Angles grow counter-clockwise, so clockwise is negative: 0.25 from the bottom runs from 270
    // to 180.
    float sweep = 360 * amount * (fillClockwise ? -1.0f : 1.0f);
    float end = start + sweep;
    // Angle of the top right corner seen from the centre, 45 for a square; the loop below mirrors
    // it for the other three.
    float c = std::atan2(r.height, r.width) * Mathf::Rad2Deg;
    std::vector<float> angles{start};
    // The end can lie between -360 and 630, so corner angles are tried over several turns.
    for (float base = -360; base <= 720; base += 360) {
        for (float k : {c, 180 - c, 180 + c, 360 - c}) {
            float a = base + k;
            // Strict on both sides: a corner equal to the start or end would add an empty
            // triangle.
            if (a > std::min(start, end) && a < std::max(start, end)) angles.push_back(a);
        }
    }
    // Orders the corners along the sweep; the start stays first and the end is added after.
    std::sort(angles.begin() + 1, angles.end(), [&](float x, float y) { return sweep < 0 ? x > y : x < y; });
    angles.push_back(end);
    auto vertex = [&](const Vector2& p) {
        // A rect without width or height gets a uv of 0 on that axis instead of a division by 0.
        Vector2 t{r.width != 0 ? (p.x - r.x) / r.width : 0, r.height != 0 ? (p.y - r.y) / r.height : 0};
        return UIVertex{p, color, t};
    };
    // One triangle per neighbouring pair: a full turn has the start, four corners and the end, so
    // five triangles.
    for (size_t i = 1; i < angles.size(); ++i) {
        out.push_back(vertex(r.center()));
        out.push_back(vertex(BorderPoint(r, angles[i - 1])));
        out.push_back(vertex(BorderPoint(r, angles[i])));
    }
}

} // namespace tw
