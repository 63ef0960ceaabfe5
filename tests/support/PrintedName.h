// Names for the instances of a parameterised test, made from how the
// parameter prints (its PrintTo): letters and digits stay, every run of
// anything else becomes one underscore. "x1.5 at 440 Hz" → x1_5_at_440_Hz.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testutil {

struct PrintedName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        std::string name;
        for (char c : ::testing::PrintToString(info.param)) {
            if (std::isalnum(static_cast<unsigned char>(c))) {
                name += c;
            } else if (!name.empty() && name.back() != '_') {
                name += '_';
            }
        }
        while (!name.empty() && name.back() == '_') name.pop_back();
        return name;
    }
};

}  // namespace testutil
