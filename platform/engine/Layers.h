#pragma once
#include <array>
#include <initializer_list>
#include <string>

namespace tw {

// The 32 named layers and the masks built from them.
class Layers {
public:
    static constexpr int Count = 32;
    static constexpr int Default = 0;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int Water = 4;
    static constexpr int UI = 5;

    static const std::string& LayerToName(int layer); // empty for unnamed layers
    static int NameToLayer(const std::string& name);   // -1 when no layer has that name
    static int GetMask(std::initializer_list<std::string> names);
    static void SetName(int layer, const std::string& name);
    // Back to the built-in names only.
    static void ResetNames();
    static constexpr int AllLayers = ~0;
    // Queries see every layer but "Ignore Raycast" unless told otherwise.
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycast);
};

} // namespace tw
