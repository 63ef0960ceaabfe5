#pragma once

#include <stdexcept>

namespace platform {

// The error of Stream::First when its stream completes without a value.
class EmptyStreamError : public std::runtime_error {
  public:
    EmptyStreamError() : std::runtime_error("stream completed without a value") {}
};

}  // namespace platform
