#pragma once
#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// An endless ground of square tiles: a 3 x 3 window of cells follows the target; tiles that leave
// the window are destroyed and new ones, drawn by weight, fill the cells that enter it. The home
// tile (entry 0, already in the scene) is only switched on and off at world cell (0, 0).
class PartGenerator : public tw::Behaviour {
public:
    struct Part {
        tw::Ref<tw::GameObject> part; // the tile; for entry 0 the home tile in the scene
        float frequency = 0;          // weight in the draw; 0 is never drawn

        static void Reflect(tw::FieldList<Part>& f) {
            f.Field("part", &Part::part).Field("frequency", &Part::frequency);
        }
    };
    using Grid = std::array<std::array<tw::Ref<tw::GameObject>, 3>, 3>; // [x + 1][y + 1]

    static void Reflect(tw::FieldList<PartGenerator>& f);

    // Tunables.
    tw::Ref<tw::Transform> target; // followed; the player vehicle's when unset or parked
    tw::Ref<tw::Transform> cevre;  // optional surroundings moved to each new centre cell
    std::vector<Part> parts;       // weighted tiles; entry 0 is the home tile
    float PartSize = 0;            // (m) tile edge, the cell size
    bool rotateparts = true;       // turn each new tile by 0°, 90° or 180°

    static constexpr float CheckInterval = 0.25f; // (s)

    // Run-time state.
    float TotalFreq = 0;
    Grid _parts;
    int odx = 0, ody = 0; // world cell of the window's centre

    void CreateParts();
    tw::GameObject* GetPart(int x, int y) const { return GetPart(x, y, _parts); }
    static tw::GameObject* GetPart(int x, int y, const Grid& f);
    void SetPart(int x, int y, tw::GameObject* g);
    // By weight, walking from the last entry; entries of weight 0 or less are never chosen.
    const Part* GetRandomPart(int x, int y) const;
    // The same draw for a given r in [0, TotalFreq].
    const Part* PartFor(float r) const;

    void Start() override;

private:
    tw::Transform* Followed() const;
    tw::Routine CheckParts();
    void Shift(int dx, int dy);
    void Fill(int i, int j, int cx, int cy);
    tw::GameObject* Home() const;
    void Detail(bool on);
};
