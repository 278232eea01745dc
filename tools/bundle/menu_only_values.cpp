/*
 * Takes the values that only a menu entry can show out of the options when no desktop entry will
 * be written, logging one note for each value it drops.
 */
#include "menu_only_values.h"

#include "documents_and_launchers.h"

namespace kvx::bundle {
namespace {

// The note for a value given but not used.
std::string unusedNote(std::string given) {
  return given.append(" is not used: a command-line tree has no menu entry to show it (a package's has one with "
                      "--package-tree cli --linux-shortcut)");
}

}  // namespace

void leaveOutMenuOnlyValues(BundleOptions& options, const StepLog& log) {
  // With a desktop entry, every value is kept and no note is written.
  if (hasDesktopEntry(options)) return;
  if (options.icon) log.notice(unusedNote("--icon " + *options.icon));
  options.icon.reset();
  for (AddedLauncher& launcher : options.addedLaunchers) {
    // Each note begins with the launcher the value came from.
    const std::string given = "--add-launcher " + launcher.name + "=" + launcher.file + ": ";
    if (launcher.icon) log.notice(unusedNote(given + "icon " + *launcher.icon));
    if (launcher.menuName) log.notice(unusedNote(given + "menu-name \"" + *launcher.menuName + "\""));
    launcher.icon.reset();
    launcher.menuName.reset();
  }
}

}  // namespace kvx::bundle
