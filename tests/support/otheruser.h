#pragma once

#include <QString>
#include <sys/types.h>

namespace quillbrook::test {

// A second local user of the machine, made for one test with useradd and
// removed again when the object goes: what it owns stands for what another
// user of a shared folder made there. Making one needs the superuser (tests
// run as root in CI); made() says whether it worked.
class OtherUser {
public:
    OtherUser();
    ~OtherUser();
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    bool made() const { return uid_ != uid_t(-1); }
    uid_t uid() const { return uid_; }
    const QString& name() const { return name_; }
    // Gives the file or folder (never following a link) to this user; false when that fails.
    bool own(const QString& path) const;

private:
    QString name_;
    uid_t uid_ = uid_t(-1);
};

} // namespace quillbrook::test
