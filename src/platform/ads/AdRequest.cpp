/*
 * Build copies the collected ids, so the builder can be extended and used again without changing
 * earlier requests.
 */
#include "platform/ads/AdRequest.h"

#include <utility>

namespace platform {

AdRequest::Builder& AdRequest::Builder::AddTestDevice(std::string deviceId) {
    _testDevices.push_back(std::move(deviceId));
    return *this;
}

AdRequest AdRequest::Builder::Build() const {
    AdRequest request;
    request._testDevices = _testDevices;
    return request;
}

}  // namespace platform
