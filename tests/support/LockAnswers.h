#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "db/ByteLocks.h"

namespace ByteLocks {
/// How a case's failure names the way the locks were answered.
inline void PrintTo(Answers answers, std::ostream* out)
{
    *out << (answers == Answers::RangeAsked ? "the range asked, as over a share"
             : answers == Answers::None     ? "no locks"
                                            : "the holder's lock");
}
}  // namespace ByteLocks

/// The cases of a suite of several PCs on one database file, run both ways the file system under the file
/// may answer questions about its byte-range locks: as a local disk answers them, and as the Linux SMB
/// client answers them for a file on the office's share (whether the range asked is held, naming the range
/// asked and not the holder's lock). Every process of a case answers so, the child processes it starts
/// too. A fixture derives from it beside its own base, its cases are TEST_P, and the suite is instantiated
/// with both ways:
///
///     INSTANTIATE_TEST_SUITE_P(Locks, SomeTest, LockAnswers::bothWays(), LockAnswers::name);
class LockAnswers : public testing::WithParamInterface<ByteLocks::Answers> {
public:
    static auto bothWays() { return testing::Values(ByteLocks::Answers::System, ByteLocks::Answers::RangeAsked); }
    static std::string name(const testing::TestParamInfo<ByteLocks::Answers>& info)
    {
        return info.param == ByteLocks::Answers::RangeAsked ? "OverAShare" : "OnALocalDisk";
    }

protected:
    LockAnswers() { ByteLocks::answerAs(GetParam()); }
    ~LockAnswers() { ByteLocks::answerAs(ByteLocks::Answers::System); }
};
