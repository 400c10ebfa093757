#pragma once

#include <QTemporaryDir>

namespace halyard::test {

// Points XDG_CONFIG_HOME, XDG_STATE_HOME and XDG_CACHE_HOME at a throw-away
// folder. Make it before the application object.
class TestEnvironment {
  public:
    TestEnvironment();
    QString path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
};

}  // namespace halyard::test
