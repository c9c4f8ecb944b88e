#pragma once
#include <functional>

namespace tw {

class Object;

// The immediate-mode drawing pass: callbacks that draw with Dear ImGui directly, in
// top-left pixels, after the retained UI. They run only when a window draws; a
// callback whose owner is gone is skipped and dropped.
class ImmediatePass {
public:
    static void Add(const Object* owner, std::function<void()> draw);
    static void Remove(const Object* owner);
    // Called by the window between ImGui's NewFrame and Render.
    static void Run();
};

} // namespace tw
