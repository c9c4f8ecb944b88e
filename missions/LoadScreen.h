#pragma once
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"
#include "platform/tween/Tweener.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

// A loading overlay that outlives the scene change: it loads a scene in the background, fills
// its progress bar, stays up at least a second from the start of the load, then fades out
// and removes itself.
class LoadScreen : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<LoadScreen>& f);

    bool load = false;                 // start loading before the first frame
    int scene = 0;                     // build index to load
    std::shared_ptr<tw::AsyncLoad> async;
    tw::Ref<tw::Text> loading;         // kept for scene content
    float time = 0;                    // (s) real time the background load started
    bool initdil = false;              // the player's language has been applied by this overlay
    tw::Ref<tw::TweenAlpha> alpha;     // the fade once loading is done
    tw::Ref<tw::TweenScale> sc1;       // runs while loading
    tw::Ref<tw::TweenScale> sc2;       // takes over from sc1's scale once loading is done
    tw::Ref<tw::GameObject> destroy;   // removed 1 s after loading is done
    tw::Ref<tw::Image> bar;            // filled with the load's progress, 0..1
    std::string _texture;              // kept for scene content
    tw::Color c = tw::Color::white();  // kept for scene content

    static constexpr float kMinShown = 1; // (s) real time the overlay stays after the load starts

    void Start() override;

    // Shows the overlay and loads `buildIndex` through it.
    void Show(int buildIndex);
    // Whether a load has been started by this overlay.
    bool running() const { return running_; }

    tw::Routine loadit();

private:
    void Begin();
    void Finish();
    bool running_ = false;
};
