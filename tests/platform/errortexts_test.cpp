/*
 * Checks that the platform's out-of-descriptors error is recognised by number, is not taken for
 * would-block, and has a readable system text.
 */
#include "platform/errortexts.h"
#include "platform/socketcalls.h"

#include <gtest/gtest.h>

namespace velkan {
namespace {

TEST(ErrorTexts, TheOutOfSocketsErrorIsKnownByItsNumberAndItsText)
{
    const int error = platform::OutOfDescriptorsError();
    EXPECT_TRUE(platform::IsOutOfDescriptors(error));
    EXPECT_FALSE(platform::IsWouldBlock(error));
    const std::string text = platform::SystemErrorText(error);
    ASSERT_FALSE(text.empty());
    // The text is streamed on failure, so an unrecognised number shows in the output.
    EXPECT_EQ(text.find("Unknown error"), std::string::npos) << text;
    EXPECT_NE(text.back(), '\n');
}

} // namespace
} // namespace velkan
