/*
 * Checks a callable wrapper that keeps small captures inside itself and puts larger ones in a pool
 * block. The use count of a shared pointer serves as the probe: every live copy of a capture holds
 * one reference, so the count tells whether a capture was copied, moved or released. Wrappers made
 * from nothing must test false and throw when called.
 */
#include "Engine/Core/InlineFunction.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

using Engine::InlineFunction;

namespace
{

// A capture larger than the inline room: it lives in a pool block.
struct Big
{
    std::array<int, 40> values{};
    std::shared_ptr<int> counter;
    int operator()() const { return ++*counter + values[39]; }
};

TEST(InlineFunctionTest, CapturesOfAHandleAndAFewValuesStayInsideAndLargerOnesWork)
{
    auto counter = std::make_shared<int>(0);
    std::shared_ptr<int> handle = counter; // a Ref is a shared_ptr and a pointer
    int* raw = counter.get();
    InlineFunction<int()> small = [handle, raw] { return ++*handle + (raw ? 0 : 100); };
    EXPECT_TRUE(small.IsInline());
    EXPECT_EQ(small(), 1);

    Big big;
    big.values[39] = 10;
    big.counter = counter;
    InlineFunction<int()> large = big;
    EXPECT_FALSE(large.IsInline());
    // The call to small left the counter at 1. This one raises it to 2 and adds values[39], which
    // is 10, giving 12.
    EXPECT_EQ(large(), 12);
}

TEST(InlineFunctionTest, CopiesAreIndependentMovesEmptyTheSourceAndCapturesAreReleased)
{
    auto counter = std::make_shared<int>(0);
    for (const bool inlineCase : {true, false})
    {
        SCOPED_TRACE(inlineCase ? "inside" : "in a pool block");
        {
            InlineFunction<int()> original;
            if (inlineCase)
                original = [counter] { return ++*counter; };
            else
                original = Big{{}, counter};
            // One reference is the test's own, the other sits in the stored capture; the temporary
            // it was made from is gone by now.
            EXPECT_EQ(counter.use_count(), 2);
            InlineFunction<int()> copy = original;
            EXPECT_EQ(counter.use_count(), 3);
            InlineFunction<int()> moved = std::move(original);
            EXPECT_FALSE(original); // NOLINT(bugprone-use-after-move): moving empties
            // A move hands the capture over instead of copying it, so the holders are still three:
            // counter, copy and moved.
            EXPECT_EQ(counter.use_count(), 3);
            *counter = 0;
            EXPECT_EQ(copy(), 1);
            // Both captures point at the same int, so this call carries on from the 1 that copy
            // left.
            EXPECT_EQ(moved(), 2);
            copy = nullptr;
            EXPECT_FALSE(copy);
            EXPECT_EQ(counter.use_count(), 2);
            moved = moved; // self-assignment keeps it
            EXPECT_EQ(moved(), 3);
        }
        EXPECT_EQ(counter.use_count(), 1) << "every copy released its capture";
    }
}

TEST(InlineFunctionTest, EmptyOnesStayEmptyAndCallingOneThrows)
{
    InlineFunction<void()> none;
    InlineFunction<void()> fromNull = nullptr;
    InlineFunction<void()> fromEmptyStd = std::function<void()>();
    void (*noPointer)() = nullptr;
    InlineFunction<void()> fromNullPointer = noPointer;
    for (const auto* f : {&none, &fromNull, &fromEmptyStd, &fromNullPointer})
    {
        EXPECT_FALSE(*f);
        EXPECT_THROW((*f)(), std::bad_function_call);
    }
    int calls = 0;
    InlineFunction<void(int)> fromStd = std::function<void(int)>([&calls](int n) { calls += n; });
    ASSERT_TRUE(fromStd);
    fromStd(4);
    EXPECT_EQ(calls, 4);
}

} // namespace
