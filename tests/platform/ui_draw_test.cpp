// The retained UI drawn into Dear ImGui draw lists, headless: no renderer, only vertices.
#include <cmath>

#include <gtest/gtest.h>
#include <imgui/imgui.h>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GradientEffect.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIDraw.h"

using namespace tw;

// Fixture that keeps one ImGui frame open from SetUp to TearDown, so that a test can ask for the
// background draw list and read its vertices at any point. UI layout counts y up from the bottom
// left, while the vertices count y down from the top left, so the expected values are flipped by
// the screen height.
class UIDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Canvas::SetScreenSize(1280, 720);
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280, 720);
        unsigned char* pixels;
        int w, h;
        // Asking for the pixels builds the font atlas. A renderer backend would normally cause
        // that, and NewFrame and the text drawing need the glyphs.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
    }
    void TearDown() override {
        ImGui::EndFrame();
        ImGui::DestroyContext();
    }
    static GameObject* MakeCanvas() {
        GameObject* go = GameObject::Create("Canvas");
        go->AddComponent<Canvas>();
        return go;
    }
    static GameObject* MakeAt(GameObject* parent, const std::string& name, Rect r) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&parent->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        // Anchors and pivot at the parent's bottom left make r a plain rectangle in canvas units,
        // measured from that corner.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        return go;
    }
    // Draws the UI into a fresh list; returns its vertices.
    static std::vector<ImDrawVert> DrawUI() {
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        // The list lives as long as the ImGui frame, so a second call in the same test appends to
        // it. Remembering the old size keeps the earlier call's vertices out of the result.
        int before = list->VtxBuffer.Size;
        UIDraw::Draw(*list);
        return std::vector<ImDrawVert>(list->VtxBuffer.begin() + before, list->VtxBuffer.end());
    }
    static ImVec4 ColorOf(const ImDrawVert& v) { return ImGui::ColorConvertU32ToFloat4(v.col); }
};

TEST_F(UIDrawTest, ImagesLandWhereTheLayoutPutsThemInTopLeftPixels) {
    GameObject* canvas = MakeCanvas();
    MakeAt(canvas, "back", {0, 0, 1280, 720})->AddComponent<Image>()->color = Color::black();
    MakeAt(canvas, "button", {100, 50, 200, 80})->AddComponent<Image>()->color = Color::red();
    Canvas::SetScreenSize(2560, 1440); // a scale of 2
    ImGui::GetIO().DisplaySize = ImVec2(2560, 1440);
    Engine::Get().RunFrames(1);
    std::vector<ImDrawVert> v = DrawUI();
    // The backdrop over the whole screen stays a square quad; the button is a panel with rounded corners.
    ASSERT_GT(v.size(), 12u) << "a quad of two triangles, then the rounded button, in drawing order";
    // The bounds start inside out, so the first vertex replaces them whatever its position is.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    float nearestCorner = 1e9f;
    // The first six vertices are the backdrop's two triangles. What follows belongs to the button
    // and has to be fully red.
    for (size_t i = 6; i < v.size(); ++i) {
        x0 = std::min(x0, v[i].pos.x);
        x1 = std::max(x1, v[i].pos.x);
        y0 = std::min(y0, v[i].pos.y);
        y1 = std::max(y1, v[i].pos.y);
        // (200, 1180) is the button's top left corner in pixels from the top: 100 * 2 across and
        // 1440 - 2 * (50 + 80) down. A square panel would have a vertex there at distance 0.
        nearestCorner = std::min(nearestCorner, std::hypot(v[i].pos.x - 200, v[i].pos.y - 1180));
        EXPECT_FLOAT_EQ(ColorOf(v[i]).x, 1);
    }
    // (100, 50) 200x80 from the bottom left at scale 2: x 200..600, y from the top 1440-260..1440-100,
    // give or take the half pixel of the smoothed edge.
    EXPECT_NEAR(x0, 200, 0.6f);
    EXPECT_NEAR(x1, 600, 0.6f);
    EXPECT_NEAR(y0, 1180, 0.6f);
    EXPECT_NEAR(y1, 1340, 0.6f);
    EXPECT_GT(nearestCorner, 4) << "the corner is rounded off";
}

TEST_F(UIDrawTest, ColoursCombineTintGroupAlphaAndGradient) {
    GameObject* canvas = MakeCanvas();
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    GameObject* bar = MakeAt(canvas, "bar", {0, 0, 100, 100});
    auto* image = bar->AddComponent<Image>();
    // The tint halves red only. At the top the white gradient end leaves red 1 * 0.5 = 0.5 and
    // green 1, at the bottom the black end gives 0 for both, and the group's 0.5 becomes the
    // alpha.
    image->setTint({0.5f, 1, 1, 1});
    auto* gradient = bar->AddComponent<GradientEffect>();
    gradient->bottomColor = Color(0, 0, 0, 1);
    gradient->topColor = Color(1, 1, 1, 1);
    Engine::Get().RunFrames(1);
    std::vector<ImDrawVert> v = DrawUI();
    ASSERT_EQ(v.size(), 6u);
    for (const ImDrawVert& k : v) {
        ImVec4 c = ColorOf(k);
        bool top = k.pos.y < 700; // top edge is y 620 in top-left pixels
        EXPECT_NEAR(c.x, top ? 0.5f : 0, 0.01f);
        EXPECT_NEAR(c.y, top ? 1 : 0, 0.01f);
        EXPECT_NEAR(c.w, 0.5f, 0.01f);
    }
    group->alpha = 0;
    gradient->setEnabled(false);
    v = DrawUI();
    // Vertices with zero alpha and no vertices at all both pass here, so the drawing may skip an
    // invisible group.
    for (const ImDrawVert& k : v) EXPECT_EQ(ColorOf(k).w, 0);
}

TEST_F(UIDrawTest, TextIsLaidOutInsideItsRectByAlignment) {
    GameObject* canvas = MakeCanvas();
    auto* text = MakeAt(canvas, "label", {100, 100, 400, 100})->AddComponent<Text>();
    text->text = "Go";
    text->fontSize = 26; // twice the default font's 13 px
    struct Case {
        TextAnchor anchor;
        bool right, top;
    };
    for (const Case& c : std::vector<Case>{{TextAnchor::UpperLeft, false, true}, {TextAnchor::LowerRight, true, false}}) {
        text->alignment = c.anchor;
        std::vector<ImDrawVert> v = DrawUI();
        // Glyphs come as two triangles with three vertices of their own, so "Go" makes 2 * 6 = 12.
        ASSERT_EQ(v.size(), 12u) << "two glyph quads";
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const ImDrawVert& k : v) {
            x0 = std::min(x0, k.pos.x);
            x1 = std::max(x1, k.pos.x);
            y0 = std::min(y0, k.pos.y);
            y1 = std::max(y1, k.pos.y);
        }
        // The rect spans x 100..500 and, from the top, y 520..620.
        EXPECT_GE(x0, 100);
        EXPECT_LE(x1, 500);
        EXPECT_GE(y0, 520);
        EXPECT_LE(y1, 620);
        // Two letters at 26 px take far less than 100 px, so the whole text must lie in the
        // quarter of the 400 px wide rect that its alignment names.
        if (c.right) EXPECT_GT(x0, 400); else EXPECT_LT(x1, 200);
        // The same check for height: the single line stays in the upper or the lower 40 px of the
        // 100 px high rect.
        if (c.top) EXPECT_LT(y1, 560); else EXPECT_GT(y0, 580);
    }
    EXPECT_NEAR(text->preferredSize().y, 26, 1e-3f);
}
