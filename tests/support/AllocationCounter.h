// Counts the heap allocations (every form of operator new) made on the
// calling thread while a counter lives, so a test can prove that a real-time
// path allocates nothing:
//
//     testutil::AllocationCounter allocations;
//     mixer.Render(buffer, 256);
//     EXPECT_EQ(allocations.Count(), 0);
//
// Counters nest; each counts what happens in its own lifetime.
#pragma once

namespace testutil {

class AllocationCounter {
  public:
    AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long Count() const;

  private:
    long _start;
};

}  // namespace testutil
