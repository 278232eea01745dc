#include "menu_only_values.h"

#include "documents_and_launchers.h"

namespace kvx::bundle {

void leaveOutMenuOnlyValues(BundleOptions& options, const StepLog& log) {
  if (hasDesktopEntry(options)) return;
  const std::string unused = " is not used: a command-line tree has no menu entry to show it (a package's has one "
                             "with --package-tree cli --linux-shortcut)";
  if (options.icon) log.notice("--icon " + *options.icon + unused);
  options.icon.reset();
  for (AddedLauncher& launcher : options.addedLaunchers) {
    const std::string given = "--add-launcher " + launcher.name + "=" + launcher.file + ": ";
    if (launcher.icon) log.notice(given + "icon " + *launcher.icon + unused);
    if (launcher.menuName) log.notice(given + "menu-name \"" + *launcher.menuName + "\"" + unused);
    launcher.icon.reset();
    launcher.menuName.reset();
  }
}

}  // namespace kvx::bundle
