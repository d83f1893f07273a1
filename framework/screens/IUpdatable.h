#pragma once

namespace wembric {

// Anything updated once a frame with the milliseconds since the previous frame.
class IUpdatable {
public:
    virtual ~IUpdatable() = default;
    virtual void Update(float ms) = 0;
};

}  // namespace wembric
