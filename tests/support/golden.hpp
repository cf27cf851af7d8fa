// Golden frames: a frame compared exactly (size, every index, the DAC) with a
// blessed PNG in tests/golden/. A missing reference is written and the test
// fails, so blessing is: run the tests once, look at the new PNGs, commit
// them. A mismatch leaves NAME-actual.png beside the reference to look at.
// To re-bless after a deliberate change, delete the reference and rerun.
#pragma once

#include <string>

#include "vga/frame.hpp"

namespace test_support {

// Returns an empty string when the frame matches, else what went wrong.
std::string compare_golden(const std::string& name, const vga::Frame& frame);

}  // namespace test_support

#define EXPECT_GOLDEN(name, frame) EXPECT_EQ(::test_support::compare_golden(name, frame), "")
