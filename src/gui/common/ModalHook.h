#pragma once

#include <QDialog>
#include <functional>

namespace halyard {

// Runs a dialog modally, or, when a test has set a hook, hands the dialog to
// the hook instead: the hook works its controls and returns the result code,
// so no test ever waits on a real modal window.
template <class Dialog>
class ModalHook {
  public:
    using Hook = std::function<int(Dialog&)>;

    static void set(Hook hook) { current() = std::move(hook); }
    static int exec(Dialog& dialog) {
        if (current()) return current()(dialog);
        return dialog.exec();
    }

  private:
    static Hook& current() {
        static Hook hook;
        return hook;
    }
};

}  // namespace halyard
