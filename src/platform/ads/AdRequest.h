// One ad request: what a load asks the SDK for. The only thing a request
// carries is the list of test devices it names. any thread
#pragma once

#include <string>
#include <vector>

namespace platform {

class AdRequest {
  public:
    // The test-device id that stands for the simulator.
    static constexpr const char* TEST_DEVICE_SIMULATOR = "SIMULATOR";

    class Builder {
      public:
        // Adds one test device; ids keep the order they were added in.
        Builder& AddTestDevice(std::string deviceId);
        AdRequest Build() const;

      private:
        std::vector<std::string> _testDevices;
    };

    const std::vector<std::string>& testDevices() const { return _testDevices; }

  private:
    std::vector<std::string> _testDevices;
};

}  // namespace platform
