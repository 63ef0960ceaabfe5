#pragma once

namespace platform {

// The payload of an event that carries no data (EventStream<Signal>).
struct Signal {
    friend constexpr bool operator==(Signal, Signal) { return true; }
};

}  // namespace platform
