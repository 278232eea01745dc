// What only a menu entry shows, given for a tree that has none. jpackage
// takes --icon for every type, so a packager's command line carries it over
// to a command-line tree, whose only place for an icon is a menu entry: it
// is then accepted and left out, with a note saying so. A further
// launcher's icon and menu name go the same way.
#pragma once

#include "bundle_options.h"
#include "step_log.h"

namespace kvx::bundle {

// Without a desktop entry (documents_and_launchers.h), takes --icon and each
// further launcher's icon and menu name out of options, with one note on
// standard error for each.
void leaveOutMenuOnlyValues(BundleOptions& options, const StepLog& log);

}  // namespace kvx::bundle
