// Measures the clips as written (decoded back from the OGG files): level of
// the loudest window, length, lead before the onset, peak and the level of
// the last millisecond, per note, with the spread per instrument and over
// all of them, and the folder's size.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <span>

#include "Instrument.h"

namespace samples {

struct ReportSettings {
    double windowSeconds = 0.05;
    double targetDb = -20.0;
    double toleranceDb = 3.0;
    double maxSeconds = 3.5;
    double onsetDb = -40.0;  // relative to the peak
    double maxLeadSeconds = 0.02;
    double endDb = -50.0;  // the last millisecond's peak, relative to the clip's
    bool perNote = false;
};

class BankReport {
  public:
    explicit BankReport(ReportSettings settings) : _settings(settings) {}

    // Prints the report of `instruments` under `samplesDir` to `out`. False
    // when a clip is missing, does not decode, or is outside the limits.
    bool Print(std::span<const Instrument> instruments, const std::filesystem::path& samplesDir,
               std::ostream& out) const;

  private:
    ReportSettings _settings;
};

}  // namespace samples
