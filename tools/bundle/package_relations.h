// What a package declares about others beside its dependencies: a package
// it cannot be installed beside (Conflicts), one whose files it may take
// over (Replaces; rpm's Obsoletes, which also takes its place on upgrade),
// and a name it answers to (Provides). With them a package can stand in for
// a distribution's package that ships the same command.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "package_options.h"

namespace kvx::bundle {

struct PackageRelation {
  std::string_view option;                           // --linux-deb-conflicts, …
  PackageFormat format;                              // the one format that has the field
  std::string_view field;                            // Conflicts, Replaces, Obsoletes, Provides
  std::vector<std::string> PackageOptions::*clauses;
};

// Every relation option, for the parser and the checks.
const std::vector<PackageRelation>& packageRelations();

// Appends the clauses of a comma-separated list, trimmed, empty ones left out.
void addClauses(std::vector<std::string>& clauses, const std::string& list);

// What a dependency holds in either format: names such as libc6,
// perl(Foo::Bar) or /bin/sh, versions, operators and alternatives. Nothing
// a recipe, a control file or a shell would read as more than text.
bool plainDependency(const std::string& clause);

// Each relation given goes with its format's package and holds what that
// field takes: a plain dependency without alternatives ("|"), and for a
// .deb's Provides no version but an exact one ("(= 1.0)"). False with one
// line in *error naming the option.
bool checkPackageRelations(const PackageOptions& options, std::string* error);

// The relations given for format, in the order the fields are written:
// each field with its clauses.
std::vector<std::pair<std::string_view, std::vector<std::string>>> relationsOf(const PackageOptions& options,
                                                                               PackageFormat format);

}  // namespace kvx::bundle
