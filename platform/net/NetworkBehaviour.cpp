/*
 * Answers role questions from the attached session and tells that session to forget the object
 * when it is destroyed.
 */
#include "platform/net/NetworkBehaviour.h"

#include "platform/engine/Reflection.h"
#include "platform/net/NetSession.h"

namespace tw::net {

bool NetworkBehaviour::isServer() const { return session_ && session_->isServer(); }
bool NetworkBehaviour::isClient() const { return session_ != nullptr; }

void NetworkBehaviour::OnDestroy() {
    if (session_) session_->Forget(*this);
}

} // namespace tw::net
