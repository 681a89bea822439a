// Numbers packed into bytes come back bit for bit, in either form of a double, and small whole numbers
// in the short form take one byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/ByteCodec.h"

namespace {

// Comparing doubles with == would take -0.0 for 0.0 and never find NaN equal to itself; their bits
// tell both apart correctly.
quint64 bitsOf(double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Both forms of every value lie back to back in one buffer. A form read with the wrong length
// would shift whatever follows it, and the closing atEnd check would catch bytes left over.
TEST(ByteCodecTest, DoublesComeBackBitForBitInBothForms)
{
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             3.0,
                             -7.0,
                             0.5,
                             30000.5,
                             1e300,
                             -1e-300,
                             ByteCodec::kLargestWhole,
                             -ByteCodec::kLargestWhole,
                             ByteCodec::kLargestWhole * 2,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min()};
    ByteWriter out;
    for (double v : values) {
        out.number(v);
        out.shortNumber(v);
    }
    const QByteArray bytes = out.take();
    ByteReader in(bytes);
    for (double v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(bitsOf(v), bitsOf(in.number()));
        EXPECT_EQ(bitsOf(v), bitsOf(in.shortNumber()));
    }
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
}

TEST(ByteCodecTest, ShortNumbersOfSmallWholeValuesTakeOneByte)
{
    // The two outermost values held to one byte here are 31 and -32.
    for (double v : {0.0, 1.0, 4.0, 31.0, -32.0}) {
        ByteWriter out;
        out.shortNumber(v);
        EXPECT_EQ(1, out.bytes().size()) << v;
    }
    ByteWriter fraction;
    fraction.shortNumber(0.5);
    // One byte more than the eight of the double itself: the mark comes first.
    EXPECT_EQ(9, fraction.bytes().size());
    // A short form of another mark reads as damaged.
    const QByteArray otherMark = QByteArray::fromHex("03");
    // Damage is reported through ok(), so the number returned by the read is ignored.
    ByteReader damaged(otherMark);
    damaged.shortNumber();
    EXPECT_FALSE(damaged.ok());
}

}  // namespace
