/*
 * Keeps a three by three window of tiles around the followed vehicle. Start sums the frequencies,
 * fills the window through CreateParts and starts CheckParts, which polls the position and calls
 * Shift when the nearest cell changes. Shift keeps the tiles shared by both windows, removes those
 * left behind and lets Fill supply the rest. Slots run from -1 to 1 around the centre cell held in
 * odx and ody; the second index lies along world z.
 */
#include "world/PartGenerator.h"

#include <cmath>

#include "core/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/log/Log.h"

using tw::Vector3;

TW_COMPONENT(PartGenerator, tw::Behaviour)

void PartGenerator::Reflect(tw::FieldList<PartGenerator>& f) {
    f.Field("target", &PartGenerator::target)
        .Field("cevre", &PartGenerator::cevre)
        .Field("parts", &PartGenerator::parts)
        .Field("PartSize", &PartGenerator::PartSize)
        .Field("TotalFreq", &PartGenerator::TotalFreq)
        .Field("rotateparts", &PartGenerator::rotateparts)
        .Field("odx", &PartGenerator::odx)
        .Field("ody", &PartGenerator::ody);
}

tw::GameObject* PartGenerator::GetPart(int x, int y, const Grid& f) {
    // Slots outside the window read as null, which Shift relies on when it looks up cells the old
    // window did not cover.
    if (x < -1 || x > 1 || y < -1 || y > 1) return nullptr;
    return f[static_cast<size_t>(x + 1)][static_cast<size_t>(y + 1)].get();
}

void PartGenerator::SetPart(int x, int y, tw::GameObject* g) {
    if (x < -1 || x > 1 || y < -1 || y > 1) return;
    _parts[static_cast<size_t>(x + 1)][static_cast<size_t>(y + 1)] = g;
}

const PartGenerator::Part* PartGenerator::PartFor(float r) const {
    float running = TotalFreq;
    const Part* lastPositive = nullptr;
    // Walks down from the top of the range. With frequencies 1 and 3 the total is 4: r = 2.5
    // reaches the second entry's lower bound of 1 and picks it, while r = 0.4 falls through to the
    // first.
    for (size_t k = parts.size(); k-- > 0;) {
        const Part& p = parts[k];
        running -= p.frequency;
        if (p.frequency <= 0) continue;
        if (!lastPositive) lastPositive = &p;
        if (r >= running) return &p;
    }
    // Rounding left r below every running total: the last entry that can be drawn at all.
    return lastPositive;
}

const PartGenerator::Part* PartGenerator::GetRandomPart(int, int) const {
    return PartFor(tw::Random::Range(0.0f, TotalFreq));
}

tw::GameObject* PartGenerator::Home() const { return parts.empty() ? nullptr : parts[0].part.get(); }

void PartGenerator::Fill(int i, int j, int cx, int cy) {
    // World cell (0, 0) shows the first entry's own object instead of a copy, so returning there
    // brings back the same tile.
    if (cx + i == 0 && cy + j == 0) {
        if (tw::GameObject* home = Home()) {
            home->SetActive(true);
            SetPart(i, j, home);
        }
        return;
    }
    const Part* p = GetRandomPart(i, j);
    if (!p || !p->part) return;
    tw::Quaternion rot = rotateparts ? tw::Quaternion::Euler(0, 90.0f * tw::Random::Range(0, 3), 0)
                                     : tw::Quaternion::identity();
    Vector3 at{(cx + i) * PartSize, 0, (cy + j) * PartSize};
    tw::GameObject* tile = tw::Instantiate(*p->part, at, rot);
    // The home tile is switched off while the window is away from it; its copies are tiles of
    // their own and must not inherit that.
    if (!tile->activeSelf()) tile->SetActive(true);
    SetPart(i, j, tile);
}

void PartGenerator::Start() {
    if (!target) {
        if (tw::GameObject* player = GameManager::GetPlayer()) target = &player->transform();
    }
    // Must be complete before CreateParts, whose random draws range from 0 to this total.
    for (const Part& p : parts) TotalFreq += p.frequency;
    if (!(PartSize > 0)) {
        tw::Log::Error("PartGenerator on \"" + gameObject()->path() + "\": field \"PartSize\" is " +
                       std::to_string(PartSize) + ", expected a positive tile size in metres; no tiles are made");
    } else if (!(TotalFreq > 0)) {
        tw::Log::Error("PartGenerator on \"" + gameObject()->path() +
                       "\": field \"parts\" holds no tile of positive \"frequency\"; only the home tile is shown");
    }
    CreateParts();
    StartRoutine(CheckParts());
}

// A level that hands over a vehicle of its own parks the scene's car: the tiles go with the player.
tw::Transform* PartGenerator::Followed() const {
    tw::Transform* t = target.get();
    if (t && t->gameObject()->activeInHierarchy()) return t;
    tw::GameObject* player = GameManager::GetPlayer();
    // Without a player the target is returned even when inactive; the result is null only if there
    // is neither.
    return player ? &player->transform() : t;
}

void PartGenerator::CreateParts() {
    tw::Transform* followed = Followed();
    if (!followed || PartSize <= 0) return;
    Vector3 t = followed->position();
    int cx = static_cast<int>(t.x / PartSize), cz = static_cast<int>(t.z / PartSize);
    if (cevre) cevre->setPosition({cx * PartSize, 0, cz * PartSize});
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) Fill(i, j, cx, cz);
    }
    odx = cx;
    ody = cz;
}

// Switches the centre tile's first child, and only if it is named "main".
void PartGenerator::Detail(bool on) {
    tw::GameObject* centre = GetPart(0, 0);
    if (!centre || centre->transform().childCount() == 0) return;
    tw::GameObject& first = *centre->transform().GetChild(0)->gameObject();
    if (first.name == "main") first.SetActive(on);
}

void PartGenerator::Shift(int dx, int dy) {
    // Has to run before the slots move, while slot (0, 0) still holds the old centre tile.
    Detail(false);
    // The copy is needed because SetPart overwrites slots that later steps still read.
    const Grid old = _parts;
    const int ox = dx - odx, oy = dy - ody;
    if (cevre) cevre->setPosition({dx * PartSize, 0, dy * PartSize});
    for (int i = -1; i <= 1; ++i) {
        // Going from cell 0 to 1 along x, slot -1 takes old slot 0, slot 0 takes old slot 1, and
        // slot 1 asks for old slot 2, gets null and is filled later.
        for (int j = -1; j <= 1; ++j) SetPart(i, j, GetPart(i + ox, j + oy, old));
    }
    tw::GameObject* home = Home();
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (GetPart(i, j)) continue;
            // In a full window, tiles left behind mirror the empty slots: if the column at 1 is
            // empty, the old column at -1 has dropped out. This must come before the filling,
            // which removes the gaps it searches for.
            tw::GameObject* gone = GetPart(-i, -j, old);
            if (!gone) continue;
            // The home tile is also the template for its copies, so it is hidden and not
            // destroyed.
            if (gone == home) {
                home->SetActive(false);
            } else {
                tw::Destroy(gone);
            }
        }
    }
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (!GetPart(i, j)) Fill(i, j, dx, dy);
        }
    }
    odx = dx;
    ody = dy;
    Detail(true);
}

tw::Routine PartGenerator::CheckParts() {
    for (;;) {
        co_await tw::Wait{CheckInterval};
        tw::Transform* followed = Followed();
        if (!followed || PartSize <= 0) continue;
        Vector3 t = followed->position();
        // Nearest cell, halves to the even one (the default rounding mode).
        int dx = static_cast<int>(std::lrint(t.x / PartSize)), dy = static_cast<int>(std::lrint(t.z / PartSize));
        // The vehicle may have crossed several cells since the last check; Shift then finds fewer
        // shared tiles, or none, and refills the rest.
        if (dx != odx || dy != ody) Shift(dx, dy);
    }
}
