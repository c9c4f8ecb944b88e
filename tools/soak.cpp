// A long headless play of one scene under seeded random input: axes, buttons, keys, tilt and
// clicks on whatever controls are open, so menus change scenes too. At the checkpoint and at the
// end it prints the resident memory and the object count, and it fails on a position, velocity
// or field that went non-finite or past a sane bound. Error lines go to stderr as in the game:
// whoever runs it fails the run on any (CTest through its output pattern, tools/soak by a count).
// Its settings live in a folder of its own, removed at the end.
//   soak <scene index> <game minutes> <checkpoint minutes> <seed> [level]
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Dump.h"
#include "core/GameManager.h"
#include "input/CrossInput.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvents.h"
#include "platform/window/DeviceInput.h"

using namespace tw;
using json = nlohmann::json;

namespace {

constexpr double kFrame = 1.0 / 60.0;     // (s) the headless frame
constexpr double kMeanGap = 0.25;         // (s) mean game time between two random inputs
constexpr float kMaxCoordinate = 1e6f;    // (m) no vehicle of an hour's play gets this far
constexpr float kMaxSpeed = 1e4f;         // (m/s) linear, and (rad/s) angular

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The controls a player could press now, those not covered at their centre; never the one that
// quits the program.
std::vector<GameObject*> OpenControls() {
    std::vector<GameObject*> out;
    Engine::Get().ForEachObject(
        [&](GameObject& go) {
            if (!go.activeInHierarchy() || go.GetComponent("ExitAppOnClick")) return;
            const Selectable* s = go.GetComponent<Selectable>();
            if (!s || !s->IsInteractable()) return;
            RectTransform::Frame f = RectTransform::FrameOf(go);
            GameObject* hit = UIEvents::Raycast(f.toScreen.Apply(f.rect.center()));
            if (hit && (hit == &go || hit->transform().IsChildOf(&go.transform()))) out.push_back(&go);
        },
        false);
    return out;
}

class RandomPlayer {
public:
    explicit RandomPlayer(unsigned seed) : random_(seed) {}

    void Act() {
        long long frame = Time::frameCount();
        if (released_ >= 0 && frame >= released_) {
            DeviceInput::PressKey(key_, false);
            released_ = -1;
        }
        if (frame < next_) return;
        next_ = frame + 1 + static_cast<long long>(std::exponential_distribution<double>(kFrame / kMeanGap)(random_));
        std::uniform_real_distribution<float> unit(-1, 1);
        switch (Pick(6)) {
        case 0: {
            const auto& axes = EnumNames<CrossInput::Axis>::names;
            Input::SetAxis(axes[Pick(axes.size())], unit(random_));
            break;
        }
        case 1: {
            if (CrossInput::button.empty()) break;
            auto it = std::next(CrossInput::button.begin(), static_cast<long>(Pick(CrossInput::button.size())));
            if (Pick(2)) CrossInput::SetButtonDown(it->first);
            else CrossInput::SetButtonUp(it->first);
            break;
        }
        case 2: {
            if (CrossInput::axis.empty()) break;
            auto it = std::next(CrossInput::axis.begin(), static_cast<long>(Pick(CrossInput::axis.size())));
            CrossInput::SetAxis(it->first, unit(random_));
            break;
        }
        case 3: Input::SetAcceleration({unit(random_), unit(random_), unit(random_)}); break;
        case 4: {
            // The back key now and then: it closes screens and leaves levels.
            static const char* keys[] = {"escape", "space", "up", "down", "left", "right"};
            if (released_ >= 0) break;
            key_ = keys[Pick(std::size(keys))];
            DeviceInput::PressKey(key_, true);
            released_ = frame + 1 + static_cast<long long>(Pick(30));
            break;
        }
        default: {
            std::vector<GameObject*> open = OpenControls();
            if (!open.empty()) UIEvents::Click(*open[Pick(open.size())]);
            ++clicks_;
            break;
        }
        }
    }
    long clicks() const { return clicks_; }

private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

    std::mt19937 random_;
    long long next_ = 0;
    long long released_ = -1; // frame the held key goes up, -1 when none is held
    std::string key_;
    long clicks_ = 0;
};

// Where a number of the snapshot went non-finite (the dump writes it as null) or out of bounds.
// A field counts, by type and name, when it held a number at the start and never null there
// (a reference that lets go of its target also reads null).
struct Checker {
    std::set<std::string> numberAtStart, nullAtStart;
    std::vector<std::string> faults;

    static void Walk(const json& j, const std::string& at, const std::function<void(const json&, const std::string&)>& fn) {
        fn(j, at);
        if (j.is_array()) {
            for (size_t i = 0; i < j.size(); ++i) Walk(j[i], at + "[" + std::to_string(i) + "]", fn);
        } else if (j.is_object()) {
            for (auto& [k, v] : j.items()) Walk(v, at + "." + k, fn);
        }
    }
    static bool Vector(const json& j) {
        if (!j.is_array() || j.size() < 2 || j.size() > 4) return false;
        bool number = false;
        for (const json& e : j) number = number || e.is_number();
        return number;
    }
    void Learn(const json& dump) {
        for (const json& o : dump["objects"]) {
            for (auto& [type, fields] : o["fields"].items()) {
                for (auto& [name, v] : fields.items()) {
                    if (v.is_null()) nullAtStart.insert(type + "." + name);
                    if (v.is_number()) numberAtStart.insert(type + "." + name);
                }
            }
        }
    }
    void Check(const json& dump) {
        for (const json& o : dump["objects"]) {
            const std::string path = o["path"].get<std::string>();
            auto bounded = [&](const char* key, float bound) {
                if (!o.contains(key)) return;
                for (const json& e : o[key]) {
                    if (!e.is_number() || std::abs(e.get<double>()) > bound) {
                        faults.push_back(path + ": " + key + " " + o[key].dump());
                        return;
                    }
                }
            };
            bounded("position", kMaxCoordinate);
            bounded("rotation", 1e4f);
            bounded("velocity", kMaxSpeed);
            bounded("angularVelocity", kMaxSpeed);
            for (auto& [type, fields] : o["fields"].items()) {
                for (auto& [name, v] : fields.items()) {
                    std::string key = type + "." + name;
                    if (v.is_null() && numberAtStart.count(key) && !nullAtStart.count(key)) faults.push_back(path + ": " + key + " is not a number");
                    // A vector with a null among numbers had a NaN in it.
                    Walk(v, key, [&](const json& j, const std::string& at) {
                        if (Vector(j) && std::any_of(j.begin(), j.end(), [](const json& e) { return e.is_null(); })) {
                            faults.push_back(path + ": " + at + " " + j.dump());
                        }
                    });
                }
            }
        }
    }
};

template <class T>
bool Parse(const char* text, T& out) {
    std::string_view s(text);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace

int main(int argc, char** argv) {
    int scene = 0;
    double minutes = 0, checkpoint = 0;
    unsigned seed = 0;
    int level = -1;
    if (argc < 5 || argc > 6 || !Parse(argv[1], scene) || !Parse(argv[2], minutes) || !Parse(argv[3], checkpoint) ||
        !Parse(argv[4], seed) || !(minutes > 0) || !(checkpoint > 0 && checkpoint <= minutes) ||
        (argc == 6 && (!Parse(argv[5], level) || level < 1))) {
        std::fprintf(stderr, "usage: %s <scene index> <game minutes> <checkpoint minutes> <seed> [level]\n", argv[0]);
        return 2;
    }
    std::string data = (std::filesystem::temp_directory_path() / "tw-soak-XXXXXX").string();
    if (!mkdtemp(data.data())) {
        std::perror("soak: a settings folder");
        return 2;
    }
    // A level scene plays the level chosen, as from the garage's menu.
    GameManager::level = level;
    Random::InitState(seed);
    Settings::Open(Settings::FileIn(data));
    AudioDevice::OpenSilent();
    Engine& engine = Engine::Get();
    engine.waitForBackgroundLoads = true;
    RandomPlayer player(seed);
    engine.inputEvents = [&] {
        player.Act();
        UIEvents::Process();
    };
    try {
        engine.LoadSceneNow(scene);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: %s\n", e.what());
        Settings::Close();
        std::filesystem::remove_all(data);
        return 2;
    }
    engine.Frame(kFrame);
    Checker checker;
    checker.Learn(MakeDump());

    const long long checkFrame = std::llround(checkpoint * 3600), endFrame = std::llround(minutes * 3600);
    std::set<std::string> visited;
    long checkKiB = 0;
    size_t checkObjects = 0;
    while (Time::frameCount() < endFrame && !engine.quitRequested()) {
        engine.Frame(kFrame);
        AudioDevice::Update(kFrame);
        if (Time::frameCount() % 600 == 0) visited.insert(engine.activeScene().name());
        if (Time::frameCount() == checkFrame) {
            checkKiB = ResidentKiB();
            checkObjects = engine.objectCount();
            std::printf("at %g min: resident %ld KiB, %zu objects, scene %s\n", checkpoint, checkKiB, checkObjects,
                        engine.activeScene().name().c_str());
            std::fflush(stdout);
        }
    }
    long endKiB = ResidentKiB();
    size_t endObjects = engine.objectCount();
    std::printf("at %g min: resident %ld KiB, %zu objects, scene %s\n", Time::frameCount() / 3600.0, endKiB, endObjects,
                engine.activeScene().name().c_str());
    std::string scenes;
    for (const std::string& s : visited) scenes += " " + s;
    std::printf("%ld clicks; scenes seen:%s\n", player.clicks(), scenes.c_str());
    checker.Check(MakeDump());
    int status = 0;
    if (engine.quitRequested()) {
        std::fprintf(stderr, "soak: the program quit at frame %lld\n", static_cast<long long>(Time::frameCount()));
        status = 1;
    }
    for (const std::string& f : checker.faults) std::fprintf(stderr, "soak: %s\n", f.c_str());
    if (!checker.faults.empty()) status = 1;
    Settings::Close();
    Engine::Reset();
    AudioDevice::Close();
    std::filesystem::remove_all(data);
    return status;
}
