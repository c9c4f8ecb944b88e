#pragma once
#include <string>

#include "platform/engine/Reflection.h"
#include "platform/math/Vector.h"
#include "platform/tween/Tweener.h"

// A tween of the object's world position between two points, or between two offsets from
// where the object stands when the tween first plays.
class XTweenPosObj : public tw::Tweener {
public:
    static void Reflect(tw::FieldList<XTweenPosObj>& f) {
        f.Field("from", &XTweenPosObj::from)
            .Field("to", &XTweenPosObj::to)
            .Field("relativeToObject", &XTweenPosObj::relativeToObject)
            .Field("type", &XTweenPosObj::type);
    }

    tw::Vector3 from;          // (m) world start point, or offset when relativeToObject
    tw::Vector3 startPosition; // (m) run-time: the resolved start point
    tw::Vector3 to;            // (m) world end point, or offset when relativeToObject
    tw::Vector3 endPosition;   // (m) run-time: the resolved end point
    bool relativeToObject = false;
    std::string type;          // declared by scenes; not read
    tw::Vector3 value;         // (m) run-time: the current position

    void OnEnable() override;

    // The five value operations of the tween family.
    void SetValue();
    void ChangeValue(float factor);
    void ObjectType();
    void SetStartValue();
    void SetEndValue();

protected:
    void Apply(float value) override { ChangeValue(value); }

private:
    // Resolved once: resolving on every replay would move relative end points with the object.
    bool resolved_ = false;
};
