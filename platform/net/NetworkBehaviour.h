#pragma once
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/net/Wire.h"

namespace tw::net {

class NetSession;

// A component whose state the network layer replicates. Its synchronised variables each own
// a dirty bit; the owner's changes go out as updates, every other peer applies them.
// Without a session (single player) the object counts as the local player's.
class NetworkBehaviour : public Behaviour {
public:
    uint32_t netId() const { return netId_; }
    bool isLocalPlayer() const { return localPlayer_; }
    bool hasAuthority() const { return localPlayer_; }
    bool isServer() const;
    bool isClient() const; // a host is both server and client
    NetSession* session() const { return session_; }

    uint32_t syncVarDirtyBits() const { return dirtyBits_; }
    void SetDirtyBit(uint32_t bits) { dirtyBits_ |= bits; }
    void ClearAllDirtyBits() { dirtyBits_ = 0; }

    // Custom serialisation. An update writes the dirty variables and returns false when
    // nothing changed; the initial state writes them all.
    virtual bool OnSerialize(WireWriter& w, bool initialState) = 0;
    // Reads and checks everything first and applies only then: on false (the reader holds
    // the refusal) the state is untouched.
    virtual bool OnDeserialize(WireReader& r, bool initialState) = 0;

    // A second, unreliable stream that the owner sends `stateRate()` times a second (0: none),
    // for continuous state such as a pose; only the latest matters.
    virtual float stateRate() const { return 0; } // (Hz)
    virtual void OnSerializeState(WireWriter&) {}
    virtual bool OnDeserializeState(WireReader& r) { return r.Fail(Refusal::UnknownKind); }

    // The session made this object the local player's.
    virtual void OnStartLocalPlayer() {}

    void OnDestroy() override;

protected:
    // The setter of a synchronised variable: stores the value and marks its bit when it
    // changes. On a host the change hook runs first, guarded so a hook that sets the same
    // variable does not recurse.
    template <class T, class Hook>
    void SetSyncVar(T& field, const T& value, uint32_t dirtyBit, Hook&& hook) {
        if (field == value) return;
        if (isServer() && isClient() && !(hookGuard_ & dirtyBit)) {
            hookGuard_ |= dirtyBit;
            hook(value);
            hookGuard_ &= ~dirtyBit;
        }
        SetDirtyBit(dirtyBit);
        field = value;
    }

private:
    friend class NetSession;
    NetSession* session_ = nullptr;
    uint32_t netId_ = 0;
    uint32_t dirtyBits_ = 0;
    uint32_t hookGuard_ = 0; // bits whose change hook is running
    bool localPlayer_ = true;
};

} // namespace tw::net
