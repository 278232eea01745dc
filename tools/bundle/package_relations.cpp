/*
 * Handles the options that relate a package to others: conflicts, replaces, obsoletes and
 * provides. One table ties each option to its format, its control field and a PackageOptions
 * member through a pointer to member. The same table drives the checking and the output.
 * addClauses splits a comma list into trimmed clauses. checkPackageRelations refuses a list given
 * for the other format, or a clause either format would reject. relationsOf yields the field and
 * clause pairs for one format, in table order.
 */
#include "package_relations.h"

#include <algorithm>

#include "refusal.h"

namespace kvx::bundle {

const std::vector<PackageRelation>& packageRelations() {
  // Built once, on the first call, and shared by every caller after.
  static const std::vector<PackageRelation> relations = {
      {"--linux-deb-conflicts", PackageFormat::Deb, "Conflicts", &PackageOptions::debConflicts},
      {"--linux-deb-replaces", PackageFormat::Deb, "Replaces", &PackageOptions::debReplaces},
      {"--linux-deb-provides", PackageFormat::Deb, "Provides", &PackageOptions::debProvides},
      {"--linux-rpm-conflicts", PackageFormat::Rpm, "Conflicts", &PackageOptions::rpmConflicts},
      {"--linux-rpm-obsoletes", PackageFormat::Rpm, "Obsoletes", &PackageOptions::rpmObsoletes},
      {"--linux-rpm-provides", PackageFormat::Rpm, "Provides", &PackageOptions::rpmProvides},
  };
  return relations;
}

void addClauses(std::vector<std::string>& clauses, const std::string& list) {
  size_t start = 0;
  // "<=" lets the piece after the last comma be taken too: "a, b ,,c" gives "a", "b" and "c". An
  // empty list yields one empty piece, which is dropped.
  while (start <= list.size()) {
    size_t comma = std::min(list.find(',', start), list.size());
    std::string clause = list.substr(start, comma - start);
    // An all-blank piece is emptied entirely here, since erasing from npos clears it.
    clause.erase(0, clause.find_first_not_of(' '));
    clause.erase(clause.find_last_not_of(' ') + 1);
    if (!clause.empty()) clauses.push_back(clause);
    start = comma + 1;
  }
}

bool plainDependency(const std::string& clause) {
  // "|" passes here because --linux-package-deps also uses this check. checkClause refuses it
  // separately for relations.
  return !clause.empty() && clause.front() != '-' && std::all_of(clause.begin(), clause.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view(" ._+-/:()<>=|~").find(c) != std::string_view::npos;
  });
}

namespace {

const char* formatName(PackageFormat format) { return format == PackageFormat::Deb ? "deb" : "rpm"; }

bool checkClause(const PackageRelation& relation, const std::string& clause, std::string* error) {
  std::string given = std::string(relation.option) + " \"" + clause + "\": ";
  if (!plainDependency(clause)) {
    return fail(error, given + "a package relation holds only letters, digits, blanks and . _ + - / : ( ) < > = ~");
  }
  // dpkg refuses alternatives outside the dependency fields, and rpm has no "|".
  if (clause.find('|') != std::string::npos) {
    return fail(error, given + "alternatives (\"|\") are for dependencies; give each package in a clause of its own");
  }
  // Only a .deb's Provides is limited: "foo (= 1.0)" passes, while "foo (>= 1.0)" is refused.
  if (relation.format == PackageFormat::Deb && relation.field == "Provides" &&
      clause.find_first_of("<>") != std::string::npos) {
    return fail(error, given + "a .deb provides a name at one version only: NAME (= VERSION)");
  }
  return true;
}

}  // namespace

bool checkPackageRelations(const PackageOptions& options, std::string* error) {
  for (const PackageRelation& relation : packageRelations()) {
    // Reads the member this relation names, e.g. debConflicts.
    const std::vector<std::string>& clauses = options.*relation.clauses;
    if (clauses.empty()) continue;
    // The first non-empty list belonging to the other format is the one refused.
    if (options.format != relation.format) {
      return fail(error, std::string(relation.option) + " goes only with --type " + formatName(relation.format));
    }
    for (const std::string& clause : clauses) {
      if (!checkClause(relation, clause, error)) return false;
    }
  }
  return true;
}

std::vector<std::pair<std::string_view, std::vector<std::string>>> relationsOf(const PackageOptions& options,
                                                                               PackageFormat format) {
  std::vector<std::pair<std::string_view, std::vector<std::string>>> relations;
  for (const PackageRelation& relation : packageRelations()) {
    // Options with empty lists are skipped, and the clauses are copied into the result.
    if (relation.format == format && !(options.*relation.clauses).empty()) {
      relations.emplace_back(relation.field, options.*relation.clauses);
    }
  }
  return relations;
}

}  // namespace kvx::bundle
