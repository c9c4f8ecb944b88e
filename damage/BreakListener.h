#pragma once

// Told when the part it sits on breaks loose.
class BreakListener {
public:
    virtual ~BreakListener() = default;
    virtual void OnBreak() = 0;
};
