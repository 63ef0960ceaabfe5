#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The error of Stream::Timeout: no value arrived within Seconds().
class TimeoutError : public std::runtime_error {
  public:
    explicit TimeoutError(double seconds)
        : std::runtime_error("no value within " + std::to_string(seconds) + " s"),
          _seconds(seconds) {}

    double Seconds() const { return _seconds; }

  private:
    double _seconds;
};

}  // namespace platform
