/*
 * Delivers one scene-file listener call by sending its message to the target with the value that
 * `argument` selects. UIEvent::Invoke runs Send for each call after the code listeners, and a call
 * that cannot be delivered returns quietly or logs, leaving the rest to run.
 */
#include "platform/ui/UIEvent.h"

#include "platform/log/Log.h"

namespace tw {

// The keys are shorter than the members: "object" in a scene file fills objectArgument.
void UIEventCall::Reflect(FieldList<UIEventCall>& f) {
    f.Field("target", &UIEventCall::target)
        .Field("message", &UIEventCall::message)
        .Field("argument", &UIEventCall::argument)
        .Field("object", &UIEventCall::objectArgument)
        .Field("string", &UIEventCall::stringArgument)
        .Field("float", &UIEventCall::floatArgument)
        .Field("int", &UIEventCall::intArgument)
        .Field("bool", &UIEventCall::boolArgument);
}

void UIEventCall::Send(const Value& eventValue) const {
    GameObject* go = target.get();
    if (!go) {
        // A listener whose object is gone is skipped, as code listeners are.
        return;
    }
    // Checked after the target, because the error names the target's path.
    if (message.empty()) {
        Log::Error("UI event call to " + go->path() + ": empty message name");
        return;
    }
    switch (argument) {
    // Only this kind uses eventValue; it is an empty Value when the event has no arguments.
    case UIEventArgument::Event: go->SendMessage(message, eventValue); break;
    case UIEventArgument::None: go->SendMessage(message); break;
    case UIEventArgument::Object: go->SendMessage(message, Value(objectArgument)); break;
    case UIEventArgument::String: go->SendMessage(message, Value(stringArgument)); break;
    case UIEventArgument::Float: go->SendMessage(message, Value(floatArgument)); break;
    case UIEventArgument::Int: go->SendMessage(message, Value(intArgument)); break;
    case UIEventArgument::Bool: go->SendMessage(message, Value(boolArgument)); break;
    }
}

} // namespace tw
