#pragma once
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// A vehicle's wheel changer: mounts one model of its wheel catalogue under every wheel mount
// (model 0 = the stock wheels) and sells the models, owned per vehicle. The last chosen owned
// model ("pwh") is mounted again on every vehicle that is created.
class WheelChange : public tw::Behaviour {
public:
    // One wheel mount.
    struct WheelF {
        tw::Ref<tw::Transform> obj; // the mount; its mesh renderers are the stock wheel
        bool side = false;          // on the other side: the model is turned to face outwards
        float rot = 0;              // (deg) the model's turn about the mount's vertical axis
        float scale = 0;            // uniform scale of the model; 0 keeps the model's own

        static void Reflect(tw::FieldList<WheelF>& f) {
            f.Field("obj", &WheelF::obj)
                .Field("side", &WheelF::side)
                .Field("rot", &WheelF::rot)
                .Field("scale", &WheelF::scale);
        }
    };
    // One wheel model of the catalogue.
    struct WheelP {
        tw::Ref<tw::GameObject> mold; // the wheel model
        int price = 0;                // units of money

        static void Reflect(tw::FieldList<WheelP>& f) { f.Field("mold", &WheelP::mold).Field("price", &WheelP::price); }
    };

    static void Reflect(tw::FieldList<WheelChange>& f) {
        f.Field("wheels", &WheelChange::wheels).Field("Molds", &WheelChange::Molds);
    }

    std::vector<WheelF> wheels;
    int currentwheel = 0; // the mounted model: 0 stock, n = Molds[n - 1]
    std::vector<WheelP> Molds;

    // Mounts model w. A number outside this catalogue (or a model without a template) mounts the
    // stock wheels and leaves "pwh" as it was, since another vehicle may have that model.
    void change(int w);
    // Buys the mounted model for this vehicle; nothing when it is stock or already owned.
    void buywheel();
    // Whether model n is a model of this catalogue (not stock).
    bool IsModel(int n) const { return n >= 1 && n <= static_cast<int>(Molds.size()); }
    bool Owns(int n) const;
    // "mw" + the vehicle's name + n.
    std::string OwnershipKey(int n) const;
    // The vehicle's name without copy marks, the same for every copy of one template.
    std::string OwnerName() const;
    // The copy mounted under wheel mount i by this changer, or null.
    tw::GameObject* mounted(size_t i) const;

    // The wheel changer of the player vehicle, or null.
    static WheelChange* OfPlayer();

    void Awake() override;
    void Start() override;
    // A carried vehicle's action: the new scene's manager emptied the registry.
    void OnSceneLoaded(const tw::Scene& scene) override;
    // A car that goes hands "buywheel" back to the player's changer.
    void OnDestroy() override;

private:
    void RegisterBuy();
    // Shows or hides the stock wheel of a mount (this changer's copy already gone).
    static void ShowStock(tw::Transform& mount, bool show);
    // Store "pwh" and save.
    static void Remember(int n);

    // Per mount, the copy this changer made: only these are ever destroyed, never the mount's parts.
    std::vector<tw::Ref<tw::GameObject>> mounted_;
};
