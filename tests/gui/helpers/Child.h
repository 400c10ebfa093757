#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTest>
#include <source_location>

namespace halyard::test {

// Thrown once a missing control has been reported: Qt Test then ends the run,
// as it must, since the test cannot go on without the control.
struct MissingChild {};

// The control of type W named `name` under `parent`, the way the tests reach
// the controls a user works. When there is none the test fails, saying which
// control it looked for, where, and from which line.
template <class W>
W* Child(const QObject& parent, const char* name,
         std::source_location where = std::source_location::current()) {
    if (auto* child = parent.findChild<W*>(QString::fromLatin1(name))) return child;
    const QByteArray message = QByteArray("no ") + W::staticMetaObject.className() + " named \"" +
                               name + "\" under " + parent.metaObject()->className() + " \"" +
                               parent.objectName().toUtf8() + "\"";
    QTest::qFail(message.constData(), where.file_name(), static_cast<int>(where.line()));
    throw MissingChild{};
}

}  // namespace halyard::test
