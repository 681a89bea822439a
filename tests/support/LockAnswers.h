#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "db/LockCalls.h"

namespace LockCalls {
/// How a case's failure names the way the locks were answered.
inline void PrintTo(Answers answers, std::ostream* out)
{
    switch (answers) {
    case Answers::System: *out << "the holder's lock"; return;
    case Answers::RangeAsked: *out << "the range asked, as over a share"; return;
    case Answers::RangeAskedOwnToo:
        *out << "the range asked and the process's own locks, as over a share without POSIX locks";
        return;
    case Answers::None: *out << "no locks"; return;
    }
}
}  // namespace LockCalls

/// The cases of a suite of several PCs on one database file, run each way the file system under the file
/// may answer questions about its byte-range locks: as a local disk answers them; as the Linux SMB client
/// answers them for a file on the office's share (whether the range asked is held, naming the range asked
/// and not the holder's lock); and as that client answers them on a share without POSIX semantics (a
/// Windows server's), where the process's own locks, the engine's among them, are named as well. Every
/// process of a case answers so, the child processes it starts too. A fixture derives from it beside its
/// own base, its cases are TEST_P, and the suite is instantiated with every way:
///
///     INSTANTIATE_TEST_SUITE_P(Locks, SomeTest, LockAnswers::everyWay(), LockAnswers::name);
class LockAnswers : public testing::WithParamInterface<LockCalls::Answers> {
public:
    static auto everyWay()
    {
        return testing::Values(LockCalls::Answers::System, LockCalls::Answers::RangeAsked, LockCalls::Answers::RangeAskedOwnToo);
    }
    static std::string name(const testing::TestParamInfo<LockCalls::Answers>& info)
    {
        switch (info.param) {
        case LockCalls::Answers::RangeAsked: return "OverAShare";
        case LockCalls::Answers::RangeAskedOwnToo: return "OverAShareNamingOwnLocks";
        case LockCalls::Answers::None: return "WithoutLocks";
        case LockCalls::Answers::System: break;
        }
        return "OnALocalDisk";
    }

protected:
    LockAnswers() { LockCalls::answerAs(GetParam()); }
    ~LockAnswers() { LockCalls::answerAs(LockCalls::Answers::System); }
};
